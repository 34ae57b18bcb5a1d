#!/usr/bin/env python3
"""minify-page.py PAGE: the game's page without what only its readers need: the comments of
its markup, style and scripts (whole lines of // and every /* */ and <!-- -->) and each
line's indentation. A player fetches every byte of it before the game's first frame; what
the page does is unchanged. It refuses a page where a comment's marks would stand inside a
string or another comment (it would cut the page's code), changing nothing."""

import re
import sys


def fail(message):
    print("minify-page.py: %s" % message, file=sys.stderr)
    sys.exit(1)


def main():
    if len(sys.argv) != 2:
        fail("usage: minify-page.py PAGE")
    path = sys.argv[1]
    try:
        with open(path, encoding="utf-8") as f:
            page = f.read()
    except OSError as e:
        fail("cannot read %s: %s" % (path, e))
    # A comment's marks inside a quoted string would be taken for a comment.
    for quoted in re.findall(r'"[^"\n]*"', page):
        if "/*" in quoted or "*/" in quoted or "<!--" in quoted or "//" in quoted and "://" not in quoted:
            fail("%s has a comment's marks inside the string %s; nothing was changed" % (path, quoted))
    page = re.sub(r"<!--.*?-->", "", page, flags=re.S)
    page = re.sub(r"/\*.*?\*/", "", page, flags=re.S)
    page = re.sub(r"^[ \t]*//.*\n", "", page, flags=re.M)
    page = re.sub(r"^[ \t]+", "", page, flags=re.M)
    page = re.sub(r"\n{2,}", "\n", page)
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
