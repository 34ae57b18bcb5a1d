// jsonl_diff EXPECTED ACTUAL: compares two kwsim outputs line by line and names
// the first frame and field that differ. Exit 0 when identical, 1 when not, 2 on
// an unreadable file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "lib/flat_json.h"

namespace {

// Turns entry k into text for the report. An index past the end means that this side ran out of
// fields first. An empty value marks the end of a container, and the last seven characters of such
// a name are a suffix that is cut off, so the names from flattenJson must carry one of that
// length.
std::string describe(const Fields& fields, std::size_t k) {
    if (k >= fields.size()) return "(nothing)";
    if (fields[k].second.empty()) return "(end of " + fields[k].first.substr(0, fields[k].first.size() - 7) + ")";
    return fields[k].first + " = " + fields[k].second;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: jsonl_diff EXPECTED ACTUAL\n");
        return 2;
    }
    std::ifstream expected(argv[1]), actual(argv[2]);
    if (!expected || !actual) {
        std::fprintf(stderr, "jsonl_diff: cannot read '%s'\n", expected ? argv[2] : argv[1]);
        return 2;
    }
    std::string e, a;
    for (long line = 1;; ++line) {
        // Both files are read before either result is tested, which keeps them on the same line
        // number.
        const bool haveE = bool(std::getline(expected, e));
        const bool haveA = bool(std::getline(actual, a));
        if (!haveE && !haveA) return 0;
        if (haveE != haveA) {
            std::printf("line %ld: %s\n", line, haveE ? "the actual output ends here" : "the actual output goes on past the expected end");
            return 1;
        }
        // Equal text needs no parsing, so only the first differing line is flattened.
        if (e == a) continue;
        const Fields fe = flattenJson(e), fa = flattenJson(a);
        std::size_t k = 0;
        while (k < fe.size() && k < fa.size() && fe[k] == fa[k]) ++k;
        const std::string frame = fe.size() > 0 && fe[0].first == "frame" ? fe[0].second : std::to_string(line);
        // If one side is a prefix of the other, k is the shorter one's size: with 5 expected and 4
        // actual fields, all four equal, the name comes from fe[4] and the actual side prints
        // (nothing).
        std::printf("frame %s differs first at %s\n  expected %s\n  actual   %s\n", frame.c_str(),
                    (k < fe.size() ? fe[k] : fa[k]).first.c_str(), describe(fe, k).c_str(), describe(fa, k).c_str());
        return 1;
    }
}
