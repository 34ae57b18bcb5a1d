/* Linked into a test build of kwshooter.exe (kwshooter_steady.exe): a steady
 * clock, as tests/sdl/steady_clock.c gives the Linux game. Before the game
 * starts, the program's own import table is rewritten so that its calls of
 * QueryPerformanceCounter and SwapBuffers come here: the counter moves on by
 * exactly 1/60 s at each buffer swap instead of with the real time, so the
 * world steps 1/60 s a frame however slowly a loaded machine runs the game
 * under wine. Like a 60 Hz display, a swap waits until 1/60 s of real time has
 * passed since the one before, so the world never runs ahead of the real time.
 * The rest of the program is the game's own code. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

static BOOL(WINAPI* realCounter)(LARGE_INTEGER*);
static BOOL(WINAPI* realSwap)(HDC);
static LONGLONG now, ticksPerSecond, ticksPerFrame, lastSwap;

static BOOL WINAPI steadyCounter(LARGE_INTEGER* counter) {
    if (now == 0) {
        LARGE_INTEGER real;
        realCounter(&real);
        now = real.QuadPart;
    }
    counter->QuadPart = now;
    return TRUE;
}

/* waitForDisplay: sleeps until 1/60 s of real time has passed since the last
 * swap. */
static void waitForDisplay(void) {
    LARGE_INTEGER real;
    realCounter(&real);
    if (lastSwap != 0) {
        const LONGLONG due = lastSwap + ticksPerFrame;
        while (real.QuadPart < due) {
            const LONGLONG left = (due - real.QuadPart) * 1000 / ticksPerSecond;
            Sleep(left > 1 ? (DWORD)(left - 1) : 0);
            realCounter(&real);
        }
    }
    lastSwap = real.QuadPart;
}

static BOOL WINAPI steadySwap(HDC device) {
    LARGE_INTEGER ignored;
    steadyCounter(&ignored);
    now += ticksPerFrame;
    const BOOL ok = realSwap(device);
    waitForDisplay();
    return ok;
}

/* redirect: points the program's import of FUNCTION from DLL at REPLACEMENT;
 * returns what it pointed at, or NULL if the program does not import it. */
static void* redirect(const char* dll, const char* function, void* replacement) {
    BYTE* const base = (BYTE*)GetModuleHandleA(NULL);
    const IMAGE_NT_HEADERS* const nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (const IMAGE_IMPORT_DESCRIPTOR* d = (const IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress);
         d->Name != 0; ++d) {
        if (_stricmp((const char*)(base + d->Name), dll) != 0) continue;
        const IMAGE_THUNK_DATA* names = (const IMAGE_THUNK_DATA*)(base + d->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const IMAGE_IMPORT_BY_NAME* byName = (const IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
            if (strcmp((const char*)byName->Name, function) != 0) continue;
            void* const before = (void*)slots->u1.Function;
            DWORD protection;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
            slots->u1.Function = (ULONG_PTR)replacement;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return before;
        }
    }
    return NULL;
}

__attribute__((constructor)) static void steadyClock(void) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    ticksPerSecond = frequency.QuadPart;
    ticksPerFrame = ticksPerSecond / 60;
    realCounter = (BOOL(WINAPI*)(LARGE_INTEGER*))redirect("kernel32.dll", "QueryPerformanceCounter",
                                                           (void*)steadyCounter);
    realSwap = (BOOL(WINAPI*)(HDC))redirect("gdi32.dll", "SwapBuffers", (void*)steadySwap);
    if (!realCounter || !realSwap) {
        fprintf(stderr, "kwshooter_steady: the program imports no QueryPerformanceCounter or SwapBuffers\n");
        ExitProcess(3);
    }
}
