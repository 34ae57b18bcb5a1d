#pragma once

// The game's key codes are the Windows virtual-key codes.
enum VirtualKey : int {
    vkControl = 0x11,
    vkEscape = 0x1B,
    vkSpace = 0x20,
    vkLeft = 0x25,
    vkUp = 0x26,
    vkRight = 0x27,
    vkDown = 0x28,
    vkA = 0x41,
    vkD = 0x44,
    vkS = 0x53,
    vkW = 0x57,
    vkF1 = 0x70,
};
