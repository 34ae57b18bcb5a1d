#pragma once

// The share of the desktop (of the page, in the browser) that the game's window takes in each
// dimension: the size times this float, cut to whole pixels. The browser build writes the same
// number into its page (shell/web/CMakeLists.txt reads this line), which sizes the canvas
// with it before the game has loaded.
constexpr float windowShareOfDesktop = 0.8f;
