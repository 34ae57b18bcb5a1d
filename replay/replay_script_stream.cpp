// The replay reader on streams, for the desktop tools: each reads the whole
// stream and hands its text to the string reader (replay_script.cpp), which
// the browser page uses alone, without the C++ streams.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "replay_script.h"

namespace {

// The stream's text; false when reading it failed.
bool textOf(std::istream& in, std::string& text) {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

bool parseReplay(std::istream& in, Replay& replay, int& errorLine, std::string& reason) {
    bool unfinished = false;
    return parseReplay(in, replay, errorLine, reason, unfinished);
}

bool parseReplay(std::istream& in, Replay& replay, int& errorLine, std::string& reason, bool& unfinished) {
    std::string text;
    if (!textOf(in, text)) {
        replay = Replay{};
        unfinished = false;
        errorLine = 0;
        reason = "read error";
        return false;
    }
    return parseReplay(std::string_view(text), replay, errorLine, reason, unfinished);
}

bool readReplay(std::istream& in, Replay& replay, std::string& message) {
    std::string text;
    if (!textOf(in, text)) {
        replay = Replay{};
        message = replayMessage(0, "read error");
        return false;
    }
    return readReplay(std::string_view(text), replay, message);
}

bool loadReplay(const char* path, const char* tool, Replay& replay) {
    std::string message;
    bool read;
    if (!path || std::strcmp(path, "-") == 0) {
        read = readReplay(std::cin, replay, message);
    } else {
        std::ifstream file(path);
        if (!file) {
            std::fprintf(stderr, "%s: cannot read '%s': %s\n", tool, path, std::strerror(errno));
            return false;
        }
        read = readReplay(file, replay, message);
    }
    if (!message.empty()) std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return read;
}
