// The program's texts (code page 850 bytes) as a terminal shows them outside
// the console's screen: the messages written to the error stream once the
// screen is gone.
//
// Code page 850 becomes Unicode through the project's own table; a UTF-8
// terminal gets that as it is, any other character set gets it through iconv
// with transliteration (ñ may become "n" or "?", as the locale's own rules
// say). Where iconv knows no such character set, every character outside
// ASCII becomes kFallbackChar. Nothing here fails or drops a character.
#pragma once

#include <string>
#include <string_view>

namespace con {

// The character written for one that the terminal's character set cannot show.
inline constexpr char kFallbackChar = '?';

// `cp850` in the character set named `codeset` (a name iconv and nl_langinfo
// use: "UTF-8", "ISO-8859-15", "ANSI_X3.4-1968" ...). Transliteration follows
// the calling thread's LC_CTYPE locale.
std::string text_in_charset(std::string_view cp850, const std::string& codeset);

// `cp850` in the character set of the terminal as the environment names it
// (the codeset of LC_CTYPE after LC_ALL, LC_CTYPE and LANG), transliterated by
// that locale's rules. A locale the system cannot load counts as plain ASCII.
// Neither reads nor changes the program's global locale.
std::string terminal_text(std::string_view cp850);

}  // namespace con
