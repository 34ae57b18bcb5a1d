#pragma once

#include <string>

// Windows takes its boxes' words as UTF-16; the game's are UTF-8 (a ghost's
// file may have any name). One owner for the conversion and the box.
std::wstring win32Wide(const std::string& text);

// MessageBoxW with UTF-8 text and caption, `flags` as MessageBox takes them
// (MB_*); its answer (ID*).
int win32MessageBox(const std::string& text, const std::string& caption, unsigned flags);
