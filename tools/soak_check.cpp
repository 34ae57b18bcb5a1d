// soak_check: reads kwsim's line for the last frame of a long replay and checks
// what must hold however long the game has run: every object inside the
// corridor has only finite fields, at most nine critters exist and no more than
// the spawn rules that fired have added, and the timers are finite.
// Exit 0 and a summary when it holds, 1 and the reasons when not.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "lib/flat_json.h"

namespace {

bool isNumber(const std::string& v) { return !v.empty() && v[0] != '"' && v != "true" && v != "false"; }

}  // namespace

int main() {
    std::string line;
    if (!std::getline(std::cin, line)) {
        std::fprintf(stderr, "soak_check: no input\n");
        return 1;
    }
    const Fields fields = flattenJson(line);
    std::map<std::string, std::string> value(fields.begin(), fields.end());
    int problems = 0;
    auto problem = [&](const std::string& what) {
        std::printf("soak_check: %s\n", what.c_str());
        ++problems;
    };

    // Group the fields by object: "player", "critters[3]", "bullets[12]".
    std::map<std::string, std::map<std::string, std::string>> objects;
    for (const auto& [path, v] : fields) {
        const auto dot = path.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string owner = path.substr(0, dot);
        if (owner == "player" || owner.rfind("critters[", 0) == 0 || owner.rfind("bullets[", 0) == 0)
            objects[owner][path.substr(dot + 1)] = v;
    }
    int critterCount = 0, bulletCount = 0, inside = 0;
    for (const auto& [name, f] : objects) {
        critterCount += name.rfind("critters[", 0) == 0;
        bulletCount += name.rfind("bullets[", 0) == 0;
        const auto x = f.find("x"), y = f.find("y");
        if (x == f.end() || y == f.end() || !isNumber(x->second) || !isNumber(y->second)) continue;
        const double px = std::atof(x->second.c_str()), py = std::atof(y->second.c_str());
        if (!(px >= -6.5 && px <= 41.5 && py >= -3.5 && py <= 3.5)) continue;
        ++inside;
        for (const auto& [field, v] : f)
            if (!v.empty() && v[0] == '"') problem(name + "." + field + " is " + v + " inside the corridor");
    }

    const std::string done = value["spawnRuleDone"];
    int spawned = 0;
    for (std::size_t r = 0; r + 2 < done.size(); ++r)
        if (done[r + 1] == '1') spawned += r == 0 ? 2 : 1;  // rule 1 adds two critters
    if (critterCount > 9) problem(std::to_string(critterCount) + " critters, more than nine");
    if (critterCount > spawned) problem(std::to_string(critterCount) + " critters from rules that added " + std::to_string(spawned));
    for (const char* timer : {"playerFireTimer", "scrollX", "dt"})
        if (!isNumber(value[timer])) problem(std::string(timer) + " is " + value[timer]);

    if (problems) return 1;
    std::printf("frame %s: %d critters (%d spawned), %d bullets, %d objects inside the corridor, all finite\n",
                value["frame"].c_str(), critterCount, spawned, bulletCount, inside);
    return 0;
}
