// A ghost from a file, for the desktop programs (the page hands its bytes
// to readGhost itself).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ghost_file.h"

bool loadGhost(const char* path, const char* program, Ghost& ghost) {
    // The name as UTF-8, whatever the system's own encoding of file names (Windows').
    std::ifstream file(std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(path))),
                       std::ios::binary);
    std::string text;
    if (file) text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file || file.bad()) {
        std::fprintf(stderr, "%s: cannot read the ghost '%s': %s\n", program, path, std::strerror(errno));
        return false;
    }
    std::string message;
    const bool read = readGhost(text, ghost, message);
    if (!message.empty())
        std::fprintf(stderr, "%s: %s '%s': %s\n", program, read ? "the ghost" : "cannot race the ghost", path,
                     message.c_str());
    return read;
}
