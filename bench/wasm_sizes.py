#!/usr/bin/env python3
"""wasm_sizes.py MODULE.wasm [--top N]: what a WebAssembly module's code is made
of, from its name section (link with --profiling-funcs to keep the names): the
bytes of each function's body, grouped by where it comes from (the game's
folders by their namespaces and names, libc++, libc, emscripten's runtime), and
the largest functions. Data and other sections are summed apart. Figures only."""

import subprocess
import sys


def leb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def sections(data):
    at = 8
    while at < len(data):
        kind = data[at]
        size, at = leb(data, at + 1)
        yield kind, data[at:at + size]
        at += size


def read(path):
    data = open(path, "rb").read()
    imported, bodies, names, other = 0, [], {}, {}
    for kind, body in sections(data):
        if kind == 2:  # imports: functions among them take the first indices
            count, at = leb(body, 0)
            for _ in range(count):
                for _ in range(2):
                    n, at = leb(body, at)
                    at += n
                what = body[at]
                at += 1
                if what == 0:
                    imported += 1
                    _, at = leb(body, at)
                elif what == 1:
                    at += 1
                    flags, at = leb(body, at)
                    _, at = leb(body, at)
                    if flags & 1:
                        _, at = leb(body, at)
                elif what == 2:
                    flags, at = leb(body, at)
                    _, at = leb(body, at)
                    if flags & 1:
                        _, at = leb(body, at)
                else:
                    at += 2
        elif kind == 10:
            count, at = leb(body, 0)
            for _ in range(count):
                size, start = leb(body, at)
                bodies.append(size + (start - at))
                at = start + size
        elif kind == 0:
            n, at = leb(body, 0)
            if body[at:at + n] != b"name":
                continue
            at += n
            while at < len(body):
                sub = body[at]
                size, at = leb(body, at + 1)
                end = at + size
                if sub == 1:
                    count, p = leb(body, at)
                    for _ in range(count):
                        index, p = leb(body, p)
                        n, p = leb(body, p)
                        names[index] = body[p:p + n].decode("utf-8", "replace")
                        p += n
                at = end
        else:
            other[kind] = other.get(kind, 0) + len(body)
    return imported, bodies, names, other


# Where a function comes from, by its demangled name: the first row that matches.
GROUPS = [
    ("libc++ streams and locale", ("std::__2::basic_ios", "std::__2::basic_istream", "std::__2::basic_ostream",
                                   "std::__2::basic_streambuf", "std::__2::basic_stringbuf", "std::__2::basic_filebuf",
                                   "std::__2::basic_iostream", "std::__2::ios", "std::__2::locale", "std::__2::ctype",
                                   "std::__2::num_", "std::__2::codecvt", "std::__2::__num", "std::__2::moneypunct",
                                   "std::__2::time_", "std::__2::collate", "std::__2::messages")),
    ("libc++ strings and containers", ("std::__2::",)),
    ("libc++abi", ("__cxa", "__cxxabiv1", "operator new", "operator delete", "__dynamic_cast")),
    ("game: world", ("kw", "KW", "World", "Critter", "Player", "Bullet", "collide", "initGame", "stepGame",
                     "resetWorld", "queryCounter", "keyHeld", "level")),
    ("game: replay", ("Replay", "replay", "RunHost", "parseReplay", "readReplay", "shortestFloat", "worldJson",
                      "(anonymous namespace)::Script", "(anonymous namespace)::Reader", "tokensOf", "FrameCapture",
                      "ForwardingScene", "textOf", "readsBackAs")),
    ("game: render", ("GLScene", "draw", "setProjection", "setRenderState", "noteProjection", "noteView",
                      "wellOutside", "stroke", "glyph", "thickLine")),
    ("game: shell and browser layer", ("Web", "web", "Gamepads", "padKeys", "handleWindowMessage", "runGame",
                                       "startGame", "runLoopPass", "openGameWindow", "closeGameWindow",
                                       "LivePlay", "setWindowSize", "keyboard", "Keyboard", "page", "main",
                                       "takeLiveRecord", "readWebPads", "kw", "(anonymous namespace)::on")),
    ("libc: printf and number text", ("printf", "vfprintf", "fmt_", "pop_arg", "out", "pad", "getint",
                                      "snprintf", "vsnprintf", "sn_write", "frexp", "fmt_fp", "wctomb",
                                      "wcrtomb", "strtof", "strtod", "strtox", "__floatscan", "scanexp",
                                      "decfloat", "hexfloat", "__shgetc", "__shlim", "__intscan", "copysignl",
                                      "scalbn", "fmodl", "__ashlti3", "__lshrti3", "__multf3", "__addtf3",
                                      "__extenddftf2", "__letf2", "__getf2", "__trunctfdf2", "__fixtfsi",
                                      "__floatsitf", "__unordtf2", "__subtf3", "__floatunsitf", "__trunctfsf2",
                                      "__divtf3", "__netf2", "__eqtf2", "__lttf2", "__gttf2", "__fpclassifyl",
                                      "__signbitl", "__mul", "__ldexp", "ldexp", "fabsl", "__DOUBLE_BITS")),
    ("libc: memory", ("dlmalloc", "malloc", "free", "realloc", "calloc", "sbrk", "memcpy", "memset", "memmove",
                      "memcmp", "emscripten_builtin", "dispose_chunk", "tmalloc", "prepend_alloc", "init_top",
                      "add_segment", "sys_alloc", "internal_memalign", "try_realloc", "emmalloc")),
    ("libc: other", ("str", "mem", "__", "emscripten", "stack", "abort", "isdigit", "isspace", "exit",
                     "fwrite", "fputs", "fflush", "write", "wasi", "dyncall", "dynCall", "_", "sn_", "sqrt",
                     "tan", "sin", "cos", "fmod", "floor", "ceil")),
]


def group_of(name):
    for group, prefixes in GROUPS:
        if name.startswith(prefixes):
            return group
    return "other"


def main():
    path = sys.argv[1]
    top = int(sys.argv[sys.argv.index("--top") + 1]) if "--top" in sys.argv else 25
    imported, bodies, names, other = read(path)
    raw = [names.get(imported + i, "function %d" % (imported + i)) for i in range(len(bodies))]
    demangled = subprocess.run(["llvm-cxxfilt"], input="\n".join(raw), capture_output=True, text=True,
                               check=True).stdout.splitlines()
    totals = {}
    for name, size in zip(demangled, bodies):
        g = group_of(name)
        totals[g] = totals.get(g, 0) + size
    code = sum(bodies)
    print("%s: %d functions, %d bytes of code; data and other sections %d bytes" % (
        path, len(bodies), code, sum(other.values())))
    for g, size in sorted(totals.items(), key=lambda kv: -kv[1]):
        print("  %-34s %7d bytes  %5.1f %%" % (g, size, 100.0 * size / code))
    print("the %d largest functions:" % top)
    for name, size in sorted(zip(demangled, bodies), key=lambda kv: -kv[1])[:top]:
        print("  %7d  %s" % (size, name[:110]))


if __name__ == "__main__":
    main()
