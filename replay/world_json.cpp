/*
 * Writes the world's global state as one line of JSON, appended piece by piece to a single string.
 * worldStateJson opens the outer object and calls the put functions for the player, critters and
 * bullets, which open nested JsonObjects on the same string. Text lands in call order, so a key
 * must be followed directly by its value.
 */
#include "world_json.h"

#include <cmath>

#include "float_text.h"

#include "world/world_state.h"

// JSON has no numbers for NaN or the infinities, so these go out as quoted strings.
void appendFloat(std::string& out, float value) {
    if (std::isnan(value)) {
        out += "\"nan\"";
    } else if (std::isinf(value)) {
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        out += shortestFloatText(value);
    }
}

namespace {

// The constructor writes the opening brace and the destructor the closing one, so an object's
// scope sets where it ends. Each object has its own `first`, which keeps commas right when objects
// nest.
struct JsonObject {
    std::string& out;
    bool first = true;

    JsonObject(std::string& o) : out(o) { out += '{'; }
    ~JsonObject() { out += '}'; }

    void key(const char* name) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out += name;
        out += "\":";
    }
    void put(const char* name, float v) { key(name), appendFloat(out, v); }
    void put(const char* name, bool v) { key(name), out += v ? "true" : "false"; }
    void put(const char* name, long long v) { key(name), out += std::to_string(v); }
    // An int converts equally well to float, bool or long long, so without this overload such a
    // call would be ambiguous.
    void put(const char* name, int v) { put(name, (long long)v); }

    void box(const KWobject& o) {
        put("x", o.position().x);
        put("y", o.position().y);
        put("left", o.bounds().left);
        put("right", o.bounds().right);
        put("bottom", o.bounds().bottom);
        put("top", o.bounds().top);
    }
};

template <class Mover>
void putContacts(JsonObject& j, const Mover& m) {
    j.put("canJump", m.canJump);
    j.put("touchAbove", m.touchAbove);
    j.put("touchBelow", m.touchBelow);
    j.put("touchLeft", m.touchLeft);
    j.put("touchRight", m.touchRight);
}

void putPlayer(std::string& out) {
    JsonObject j(out);
    j.box(player);
    j.put("vx", player.velocity().x);
    j.put("vy", player.velocity().y);
    j.put("ay", player.acc.y);
    j.put("alive", player.alive);
    j.put("aimCode", player.aimCode);
    putContacts(j, player);
}

void putCritter(std::string& out, const KWcritter& c) {
    JsonObject j(out);
    j.box(c);
    j.put("vx", c.velocity().x);
    j.put("vy", c.velocity().y);
    j.put("ay", c.acc.y);
    putContacts(j, c);
    j.put("fireTimer", c.fireTimer);
}

void putBullet(std::string& out, const KWbullet& b) {
    JsonObject j(out);
    j.put("owner", b.owner);
    j.box(b);
    j.put("vx", b.velocity().x);
    j.put("vy", b.velocity().y);
}

template <class List, class Put>
void putList(std::string& out, const List& list, Put put) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        put(out, list[i]);
    }
    out += ']';
}

}  // namespace

std::string worldStateJson(long long frame, float dt, bool levelComplete, bool gameOver) {
    std::string out;
    // A starting size only, as the string grows if needed: 4 critters and 6 bullets reserve 512 +
    // 300 * 10 = 3512 characters.
    out.reserve(512 + 300 * (critters.size() + bullets.size()));
    {
        // The enclosing block destroys j before the return, so the closing brace is in `out` by
        // the time it is handed back.
        JsonObject j(out);
        j.put("frame", frame);
        j.put("dt", dt);
        j.put("scrollX", scrollX);
        j.put("playerFireTimer", playerFireTimer);
        j.key("spawnRuleDone");
        out += '"';
        // One digit for each rule in order: done, not done, done gives "101".
        for (bool done : spawnRuleDone) out += done ? '1' : '0';
        out += '"';
        j.put("levelComplete", levelComplete);
        j.put("gameOver", gameOver);
        j.key("player");
        putPlayer(out);
        j.key("critters");
        putList(out, critters, putCritter);
        j.key("bullets");
        putList(out, bullets, putBullet);
    }
    return out;
}
