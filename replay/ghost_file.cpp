// A ghost from a file, for the desktop programs (the page hands its bytes
// to readGhost itself).
#include "ghost_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

bool loadGhost(const char* path, Ghost& ghost, std::string& message) {
    const std::string name = std::string("'") + path + "'";
    // The name as UTF-8, whatever the system's own encoding of file names (Windows').
    std::ifstream file(std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(path))),
                       std::ios::binary);
    std::string text;
    if (file) text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file || file.bad()) {
        message = "cannot read the ghost " + name + ": " + std::strerror(errno);
        return false;
    }
    const bool read = readGhost(text, ghost, message);
    if (!message.empty()) message = (read ? "the ghost " : "cannot race the ghost ") + name + ": " + message;
    return read;
}

bool loadGhost(const char* path, const char* program, Ghost& ghost) {
    std::string message;
    const bool read = loadGhost(path, ghost, message);
    if (!message.empty()) std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return read;
}
