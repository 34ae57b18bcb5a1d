#!/usr/bin/env python3
"""hash-names.py SITE: gives the site's scripts and modules names that carry the
hash of their bytes (index.js becomes index.<hash>.js), and rewrites the pages
that name them. A browser that keeps a part in its cache then never pairs it
with the other part of a newer build: a new build's parts have new names, and
only the pages (index.html, replay.html) need to be fetched again. The game's
page is also told the size of its parts, which its "Loading" line counts
against (a server that compresses sends another number in Content-Length).

Every name is checked before anything changes: each page names each of its
parts exactly once, where the table says, and nowhere else; if not, nothing is
renamed or rewritten and the script fails. The same bytes give the same names."""

import hashlib
import os
import sys

HASH_DIGITS = 8

# (the page, the part, the markup that names it in the page)
PARTS = [
    ("index.html", "index.js", 'src="index.js"'),  # emscripten's script tag, in the loader's template
    ("index.html", "index.wasm", 'id="game-module" data-module="index.wasm"'),  # the script that asks for it
    ("replay.html", "kwsim.js", 'src="kwsim.js"'),
    ("replay.html", "kwsim.wasm", 'data-module="kwsim.wasm"'),  # read by the page's locateFile
]

# (the page, the part, the markup in the page that is to say the part's size in bytes)
SIZES = [
    ("index.html", "index.js", 'data-script-bytes="?"'),
    ("index.html", "index.wasm", 'data-module-bytes="?"'),
]


def fail(message):
    print("hash-names.py: %s" % message, file=sys.stderr)
    sys.exit(1)


def hashed_name(path):
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()[:HASH_DIGITS]
    stem, suffix = os.path.splitext(os.path.basename(path))
    return "%s.%s%s" % (stem, digest, suffix)


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        fail("usage: hash-names.py SITE (the site's folder)")
    site = sys.argv[1]
    pages = {}
    renames = []
    for page, part, markup in PARTS:
        if page not in pages:
            try:
                with open(os.path.join(site, page), encoding="utf-8") as f:
                    pages[page] = f.read()
            except OSError as e:
                fail("cannot read the page %s: %s" % (page, e))
        text = pages[page]
        path = os.path.join(site, part)
        if not os.path.isfile(path):
            fail("%s has no %s to name (a site already hashed?); nothing was changed" % (site, part))
        if text.count(markup) != 1 or text.count(part) != 1:
            fail("%s names %s %d times, %d of them as %s: it must name it once, there; nothing was changed" % (
                page, part, text.count(part), text.count(markup), markup))
        name = hashed_name(path)
        pages[page] = text.replace(markup, markup.replace(part, name))
        renames.append((path, os.path.join(site, name)))
    for page, part, markup in SIZES:
        if pages[page].count(markup) != 1:
            fail("%s has %d places for the size of %s (%s), not one; nothing was changed" % (
                page, pages[page].count(markup), part, markup))
        pages[page] = pages[page].replace(markup, markup.replace("?", str(os.path.getsize(os.path.join(site, part)))))
    # All checked: now the changes.
    for page, text in pages.items():
        with open(os.path.join(site, page), "w", encoding="utf-8") as f:
            f.write(text)
    for old, new in renames:
        os.replace(old, new)
        print(os.path.basename(new))


if __name__ == "__main__":
    main()
