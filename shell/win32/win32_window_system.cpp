#include "win32_window_system.h"

#include <windows.h>

#include "shell/gamepad.h"
#include "shell/main_loop.h"
#include "shell/pause_account.h"
#include "win32_gamepads.h"
#include "win32_message_box.h"
#include "shell/shell_state.h"

namespace {

HINSTANCE appInstance = nullptr;
const char className[] = "OpenGL";

// Windowed and fullscreen styles; both get WS_CLIPSIBLINGS and WS_CLIPCHILDREN
// when the window is made.
DWORD styleOf(WindowStyle s) { return s == WindowStyle::fullscreen ? WS_POPUP : WS_OVERLAPPEDWINDOW; }
DWORD extendedStyleOf(WindowStyle s) {
    return s == WindowStyle::fullscreen ? WS_EX_APPWINDOW : WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
}

// The same request for every window: double-buffered RGBA, 16 colour bits, 16 depth bits.
PIXELFORMATDESCRIPTOR pixelFormatRequest() {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 16;
    pfd.cDepthBits = 16;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

void send(WindowEvent::Kind kind, int key = 0, int width = 0, int height = 0) {
    WindowEvent event{kind, key, width, height};
    gamepads.filterKeyboardEvent(event);  // a key a pad still holds is not up yet
    handleWindowMessage(event);
}

bool keyboardHolds(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// The window procedure of the class "OpenGL".
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:  // the high word is the minimised state; active or not is ignored
        send(HIWORD(wParam) ? WindowEvent::minimised : WindowEvent::restored);
        return 0;
    case WM_SYSCOMMAND:  // the low four bits are the system's own: only the rest is the command
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;  // refused
        break;
    case WM_CLOSE:  // the window itself goes when the loop ends
        send(WindowEvent::closeRequest);
        return 0;
    case WM_KEYDOWN:
        send(WindowEvent::keyDown, wParam < 256 ? int(wParam) : -1);
        return 0;
    case WM_KEYUP:
        send(WindowEvent::keyUp, wParam < 256 ? int(wParam) : -1);
        return 0;
    case WM_ENTERSIZEMOVE:  // the window dragged by its title bar or frame: until it is let go,
        pauses.hold(PauseReason::moveLoop);  // the system's own loop runs, not the game's
        return 0;
    case WM_EXITSIZEMOVE:
        pauses.release(PauseReason::moveLoop);
        return 0;
    case WM_ENTERMENULOOP:
        pauses.hold(PauseReason::menuLoop);
        return 0;
    case WM_EXITMENULOOP:
        pauses.release(PauseReason::menuLoop);
        return 0;
    case WM_SIZE:
        // The minimised state once more: where Windows also reports it in
        // WM_ACTIVATE, both say the same; wine's iconify reports it only here.
        // SIZE_MAXSHOW and SIZE_MAXHIDE are about other windows and change nothing.
        if (wParam == SIZE_MINIMIZED) send(WindowEvent::minimised);
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) send(WindowEvent::restored);
        send(WindowEvent::resized, 0, LOWORD(lParam), HIWORD(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void win32ScreenSize(int& width, int& height) {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

bool Win32WindowSystem::prepare() {
    appInstance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = windowProcedure;
    wc.hInstance = appInstance;
    wc.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = className;
    return RegisterClassA(&wc) != 0;
}

bool Win32WindowSystem::setDisplayMode(int width, int height, int bitsPerPixel) {
    DEVMODEA mode{};
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmPelsWidth = DWORD(width);
    mode.dmPelsHeight = DWORD(height);
    mode.dmBitsPerPel = DWORD(bitsPerPixel);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    // Temporary: the restore below, or the end of the program, undoes it.
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
    ShowCursor(FALSE);
    return true;
}

void Win32WindowSystem::restoreDisplayMode() {
    ChangeDisplaySettingsA(nullptr, 0);
    ShowCursor(TRUE);
}

BoxAnswer Win32WindowSystem::messageBox(const std::string& text, const std::string& caption, BoxIcon icon,
                                        BoxButtons buttons) {
    UINT flags = icon == BoxIcon::stop          ? MB_ICONSTOP
                 : icon == BoxIcon::exclamation ? MB_ICONEXCLAMATION
                                                : MB_ICONINFORMATION;
    flags |= buttons == BoxButtons::yesNo ? MB_YESNO : MB_OK;
    const int answer = win32MessageBox(text, caption, flags);
    // Every answer but Yes counts as No (wine answers Escape on Yes/No with IDCANCEL).
    if (buttons == BoxButtons::ok) return BoxAnswer::ok;
    return answer == IDYES ? BoxAnswer::yes : BoxAnswer::no;
}

OpenFailure Win32WindowSystem::openWindow(const std::string& title, int width, int height, WindowStyle style) {
    RECT r{0, 0, width, height};  // the client area, grown to the window's outer size
    AdjustWindowRectEx(&r, styleOf(style), FALSE, extendedStyleOf(style));
    window_ = CreateWindowExA(extendedStyleOf(style), className, title.c_str(),
                              styleOf(style) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, appInstance, nullptr);
    if (!window_) return OpenFailure::window;
    device_ = GetDC(window_);
    if (!device_) return OpenFailure::deviceContext;
    const PIXELFORMATDESCRIPTOR pfd = pixelFormatRequest();
    const int format = ChoosePixelFormat(device_, &pfd);
    if (format == 0) return OpenFailure::choosePixelFormat;
    if (!SetPixelFormat(device_, format, &pfd)) return OpenFailure::setPixelFormat;
    context_ = wglCreateContext(device_);
    if (!context_) return OpenFailure::context;
    if (!wglMakeCurrent(device_, context_)) return OpenFailure::activateContext;
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    SetFocus(window_);
    return OpenFailure::none;
}

ReleaseFailures Win32WindowSystem::closeWindow() {
    ReleaseFailures failed;
    if (context_) {
        failed.releaseCurrent = !wglMakeCurrent(nullptr, nullptr);
        failed.deleteContext = !wglDeleteContext(context_);
        context_ = nullptr;
    }
    if (device_) {
        failed.releaseDevice = !ReleaseDC(window_, device_);
        device_ = nullptr;
    }
    if (window_) {
        failed.destroyWindow = !DestroyWindow(window_);
        window_ = nullptr;
    }
    failed.windowClass = !UnregisterClassA(className, appInstance);
    appInstance = nullptr;
    return failed;
}

void Win32WindowSystem::swapBuffers() { SwapBuffers(device_); }

bool Win32WindowSystem::pollEvent(WindowEvent& event) {
    if (gamepads.nextEvent(event)) return true;
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        return gamepads.endOfQueue(event, readXInputPads, keyboardHolds);
    event = WindowEvent{};
    if (message.message == WM_QUIT) {
        event.kind = WindowEvent::quit;
        return true;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);  // the window procedure has handled it by now
    return true;
}

void Win32WindowSystem::postQuit() { PostQuitMessage(0); }
