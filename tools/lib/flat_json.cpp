/*
 * Flattens a line of JSON by one recursive walk from left to right. Every call of value starts at
 * the index i, which all levels share, and leaves it just past the value it read, while the path
 * grows by a key or a list index on the way down. Only scalars and list ends add an entry, so an
 * empty object leaves no trace.
 */
#include "flat_json.h"

namespace {

struct Flattener {
    const std::string& s;
    std::size_t i = 0;
    Fields out;

    void value(const std::string& path) {
        if (i >= s.size()) return;
        if (s[i] == '{') {
            ++i;
            while (i < s.size() && s[i] != '}') {
                const std::size_t start = ++i;  // past the opening quote
                while (i < s.size() && s[i] != '"') ++i;
                const std::string key = s.substr(start, i - start);
                // On a line that is cut off, i can pass the end here; the size test at the top of
                // value then returns.
                i += 2;  // the closing quote and the colon
                value(path.empty() ? key : path + "." + key);
                if (i < s.size() && s[i] == ',') ++i;
            }
            ++i;
        } else if (s[i] == '[') {
            ++i;
            // For "a":[5,7] this adds a[0] = 5 and a[1] = 7, then a.length.
            for (int n = 0; i < s.size() && s[i] != ']'; ++n) {
                value(path + "[" + std::to_string(n) + "]");
                if (i < s.size() && s[i] == ',') ++i;
            }
            out.emplace_back(path + ".length", "");  // marks the end of a list
            ++i;
        } else {
            const std::size_t start = i;
            if (s[i] == '"') {
                ++i;
                while (i < s.size() && s[i] != '"') ++i;
                ++i;
            } else {
                while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']') ++i;
            }
            // A string keeps its quotes, so "5" and 5 stay different values.
            out.emplace_back(path, s.substr(start, i - start));
        }
    }
};

}  // namespace

Fields flattenJson(const std::string& line) {
    Flattener f{line, 0, {}};
    f.value("");
    return f.out;
}
