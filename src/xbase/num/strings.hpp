// The xBase string functions on code page 850 byte strings.
//
// Positions are 1-based as in xBase. Out-of-range starts and lengths never fail:
// they give the part of the text that exists (often ""). "Blank" means the space
// character 0x20 only; upper- and lower-casing touch a-z / A-Z only, so accented
// code page 850 letters (bytes above 127) are left as they are.
#pragma once

#include <string>
#include <string_view>

namespace xb {

// SUBSTR: `count` characters from position `start`. A start of 0 counts as 1; a
// negative start counts from the end (-1 is the last character); a start past the
// end gives "", and a count that runs past the end gives the rest.
std::string substr(std::string_view s, long start);
std::string substr(std::string_view s, long start, long count);
std::string left(std::string_view s, long count);   // LEFT
std::string right(std::string_view s, long count);  // RIGHT

// PADR / PADL: padded to `width` with `fill`; a longer text keeps its first `width`
// characters (both functions).
std::string padr(std::string_view s, long width, char fill = ' ');
std::string padl(std::string_view s, long width, char fill = ' ');

std::string ltrim(std::string_view s);    // LTRIM
std::string rtrim(std::string_view s);    // RTRIM and TRIM
std::string alltrim(std::string_view s);  // ALLTRIM

std::string replicate(std::string_view s, long times);  // REPLICATE
std::string space(long count);                          // SPACE

// AT: 1-based position of the first `needle` in `haystack`; 0 when absent or when
// the needle is empty.
long at(std::string_view needle, std::string_view haystack);
// Like at, but only matches that start at positions 1, 1 + step, 1 + 2*step, ...:
// the search in a list of fixed-width codes ("D1D2D4" with step 2 finds "D2" at 3
// and does not find "1D").
long at_aligned(std::string_view needle, std::string_view haystack, long step);
// "$": `needle` occurs in `haystack`. The empty text is in no text.
bool contains(std::string_view needle, std::string_view haystack);

// "=" with exact comparison off: when `b` is shorter only its length is compared,
// and an empty `b` always matches ("CD" = "C" but not "C" = "CD"). Exact equality
// ("==") is plain std::string comparison.
bool prefix_equal(std::string_view a, std::string_view b);

std::string upper(std::string_view s);  // UPPER: a-z to A-Z only
std::string lower(std::string_view s);  // LOWER: A-Z to a-z only

// STUFF: from position `start` (1-based; past the end appends) remove `remove`
// characters and put `insert` in their place.
std::string stuff(std::string_view s, long start, long remove, std::string_view insert);

}  // namespace xb
