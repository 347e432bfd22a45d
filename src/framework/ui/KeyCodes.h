// The codes of the keys the program sees as one-character texts in KeyDown and cell editing,
// as the old toolkit gave them; backends translate their own keys to these.
#pragma once

namespace fw::keys {

inline constexpr int kHome = 1;
inline constexpr int kEnter = 3;
inline constexpr int kEnd = 4;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kBackTab = 25;  // Shift+Tab: the focus moves back
inline constexpr int kPageUp = 11;
inline constexpr int kPageDown = 12;
inline constexpr int kReturn = 13;
inline constexpr int kEscape = 27;
inline constexpr int kLeft = 28;
inline constexpr int kRight = 29;
inline constexpr int kUp = 30;
inline constexpr int kDown = 31;
inline constexpr int kSpace = 32;
inline constexpr int kDelete = 127;

}  // namespace fw::keys
