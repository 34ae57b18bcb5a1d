// kwsim on Linux: --png runs kwsim-png, built beside it, in kwsim's place.
#include "png_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

bool handOverToDrawingProgram(char** argv) {
    char self[4096];
    const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
    if (size <= 0 || size == ssize_t(sizeof self - 1)) {  // the whole buffer: the path may be cut short
        std::fprintf(stderr, "kwsim: --png: cannot find this program's folder: %s\n",
                     size <= 0 ? std::strerror(errno) : "its path is too long");
        return false;
    }
    std::string path(self, std::size_t(size));
    path.replace(path.rfind('/') + 1, std::string::npos, "kwsim-png");
    execv(path.c_str(), argv);
    std::fprintf(stderr, "kwsim: --png: cannot run %s, which draws: %s\n", path.c_str(), std::strerror(errno));
    return false;
}
