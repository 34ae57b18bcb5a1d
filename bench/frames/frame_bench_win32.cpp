// frame_bench_win32.exe [FRAMES]: the Windows game's own loop (shell, world and
// drawing on the real Win32 layer) for FRAMES presented frames, then Escape.
// Prints the time from KW_START_NS (Unix nanoseconds, set just before the
// program was started) to the first presented frame, and the frame rate.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "render/render.h"
#include "shell/game_window.h"
#include "shell/live_play.h"
#include "shell/main_loop.h"
#include "shell/null/end_after_frames.h"
#include "shell/win32/win32_live_input.h"
#include "shell/win32/win32_window_system.h"
#include "world/scene.h"

namespace {

// Nanoseconds since 1970 from the system clock (wine's is the host's).
double unixNanoseconds() {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    const unsigned long long ticks = (unsigned long long)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
    return (double(ticks) - 116444736000000000.0) * 100.0;
}

double seconds() {
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return double(c.QuadPart) / double(f.QuadPart);
}

class CountingWin32 : public EndAfterFrames<Win32WindowSystem> {
public:
    double firstSwap = 0, lastSwap = 0;
    double firstSwapUnix = 0;
    void swapBuffers() override {
        EndAfterFrames::swapBuffers();
        if (framesShown == 1) {
            firstSwap = seconds();
            firstSwapUnix = unixNanoseconds();
        }
        lastSwap = seconds();
    }
};

}  // namespace

int main(int argc, char** argv) {
    CountingWin32 win32;
    win32.frameLimit = argc > 1 ? std::atoi(argv[1]) : 300;
    int w = 0, h = 0;
    win32ScreenSize(w, h);
    setWindowSizeFromDesktop(w, h);
    windowSystem = &win32;
    shell.project = setProjection;
    GLScene gl;
    scene = &gl;
    Win32LiveInput live;
    LivePlay play(live);
    if (runGame(play) != 0) return 1;
    const char* start = std::getenv("KW_START_NS");
    if (start) std::printf("first-frame-ms %.2f\n", (win32.firstSwapUnix - std::atof(start)) / 1e6);
    std::printf("frames-per-second %.1f\n", (win32.framesShown - 1) / (win32.lastSwap - win32.firstSwap));
    return 0;
}
