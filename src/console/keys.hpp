// Key codes of the console, as the program tests them. Printable keys give
// their code page 850 byte (digits 48-57, letters, ñ 164 ...); the others below
// coincide with the Ctrl+letter bytes of a raw keyboard (Ctrl+C is PgDn).
#pragma once

namespace con::key {

inline constexpr int kNone = 0;  // no key (a wait that timed out)
inline constexpr int kHome = 1;
inline constexpr int kCtrlB = 2;  // reformat, in the text editor
inline constexpr int kPgDn = 3;
inline constexpr int kRight = 4;
inline constexpr int kUp = 5;
inline constexpr int kEnd = 6;
inline constexpr int kDel = 7;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kPgUp = 18;
inline constexpr int kLeft = 19;
inline constexpr int kCtrlT = 20;  // delete a word
inline constexpr int kCtrlU = 21;  // undo the field
inline constexpr int kIns = 22;
inline constexpr int kCtrlW = 23;  // finish (also Ctrl+End)
inline constexpr int kDown = 24;
inline constexpr int kCtrlY = 25;  // delete to the end / the line
inline constexpr int kEsc = 27;
inline constexpr int kF1 = 28;
inline constexpr int kCtrlHome = 29;
inline constexpr int kCtrlPgDn = 30;
inline constexpr int kCtrlPgUp = 31;
inline constexpr int kCtrlEnd = kCtrlW;
inline constexpr int kAltC = 302;  // ends the program at once, from anywhere

// Printable: a code page 850 byte from the blank up, except DEL.
constexpr bool printable(int code) { return code >= 32 && code <= 255 && code != 127; }

}  // namespace con::key
