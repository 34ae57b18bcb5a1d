/*
 * Measures, then converts UTF-8 to UTF-16, for a box with no owner window.
 */
#include "win32_message_box.h"

#include <windows.h>

std::wstring win32Wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    // At least one, so a failed measure (0) ends as an empty string below.
    std::wstring out(std::size_t(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
    out.resize(out.size() - 1);  // its terminating zero
    return out;
}

int win32MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return MessageBoxW(nullptr, win32Wide(text).c_str(), win32Wide(caption).c_str(), flags);
}
