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
    if (size <= 0) {
        std::fprintf(stderr, "kwsim: --png: cannot find this program's folder: %s\n", std::strerror(errno));
        return false;
    }
    std::string path(self, std::size_t(size));
    path.replace(path.rfind('/') + 1, std::string::npos, "kwsim-png");
    execv(path.c_str(), argv);
    std::fprintf(stderr, "kwsim: --png: cannot run %s, which draws: %s\n", path.c_str(), std::strerror(errno));
    return false;
}
