#pragma once
// Keys as the program's files and rules number them: the virtual-key codes of the original
// platform. One place maps Qt's keys to them.

#include <Qt>

inline constexpr int VK_TAB = 9;
inline constexpr int VK_RETURN = 13;
inline constexpr int VK_SHIFT = 16;
inline constexpr int VK_CONTROL = 17;
inline constexpr int VK_MENU = 18;
inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_LEFT = 37;
inline constexpr int VK_UP = 38;
inline constexpr int VK_RIGHT = 39;
inline constexpr int VK_DOWN = 40;
inline constexpr int VK_F1 = 112;

// The virtual-key code of a Qt key; 0 for a key without one. Letters give 65 to 90 whatever
// the case, digits 48 to 57.
int VirtualKeyOf(int QtKey);
