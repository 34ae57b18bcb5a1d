/*
 * Turns the UTF-16 command line into UTF-8 words, and writes start-up text to a standard stream,
 * flushed before a box that blocks until dismissed.
 */
#include "win32_command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "win32_message_box.h"

namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating zero ("abc" gives 4); a failure's 0 becomes 1, so the resize
    // below leaves an empty string.
    std::string out(std::size_t(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(out.size() - 1);  // its terminating zero
    return out;
}

}  // namespace

std::vector<std::string> win32CommandWords() {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    for (int i = 1; words && i < count; ++i) out.push_back(utf8(words[i]));
    // One block holds the array and its strings, so a single free releases both.
    if (words) LocalFree(words);
    return out;
}

void win32Refuse(const std::string& text) {
    std::fprintf(stderr, "kwshooter: %s\n", text.c_str());
    std::fflush(stderr);
    win32MessageBox(text, "ERROR", MB_OK | MB_ICONEXCLAMATION);
}

void win32Answer(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    win32MessageBox(text, "KW Shooter", MB_OK | MB_ICONINFORMATION);
}
