// Code page 850, the byte encoding of every text inside the system: table data,
// settings values, screen texts and program literals. Texts become Unicode only
// at the terminal, and Windows-1252 or ISO-8859-1 only in the outside files that
// ask for them.
//
// Nothing here fails: a code point that code page 850 lacks, or a broken UTF-8
// sequence, becomes the fallback byte '?' and is counted, so the caller can tell
// an exact conversion from a lossy one. Upper-casing is not a code page matter
// (the system upper-cases a-z only) and lives with the other string functions.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace xb::cp850 {

// Unicode code point of every byte. 00-1F and 7F are the control characters
// themselves (a CR, LF or bell in a text stays one), 20-7E are ASCII, 80-FF the
// letters, signs, box-drawing and block glyphs of code page 850.
inline constexpr std::array<char32_t, 256> kToUnicode = {
    // 00-1F: control characters, unchanged
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
    // 20-7F: ASCII, 7F (DEL) unchanged
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
    // 80-87: Ç ü é â ä à å ç
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    // 88-8F: ê ë è ï î ì Ä Å
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 90-97: É æ Æ ô ö ò û ù
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    // 98-9F: ÿ Ö Ü ø £ Ø × ƒ
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    // A0-A7: á í ó ú ñ Ñ ª º
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    // A8-AF: ¿ ® ¬ ½ ¼ ¡ « »
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // B0-B7: ░ ▒ ▓ │ ┤ Á Â À
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    // B8-BF: © ╣ ║ ╗ ╝ ¢ ¥ ┐
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    // C0-C7: └ ┴ ┬ ├ ─ ┼ ã Ã
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    // C8-CF: ╚ ╔ ╩ ╦ ╠ ═ ╬ ¤
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    // D0-D7: ð Ð Ê Ë È ı Í Î
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    // D8-DF: Ï ┘ ┌ █ ▄ ¦ Ì ▀
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    // E0-E7: Ó ß Ô Ò õ Õ µ þ
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    // E8-EF: Þ Ú Û Ù ý Ý ¯ ´
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    // F0-F7: soft hyphen, ± ‗ ¾ ¶ § ÷ ¸
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    // F8-FF: ° ¨ · ¹ ³ ² ■ no-break space
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The byte written in place of a character that has no code page 850 byte, or
// of a broken UTF-8 sequence.
inline constexpr char kFallback = '?';

// The byte written by the Windows-1252 and ISO-8859-1 maps for a code page 850
// character that the target set lacks (box-drawing and block glyphs, ı, ‗, and
// ƒ in ISO-8859-1).
inline constexpr char kNoCounterpart = ' ';

constexpr char32_t to_unicode(unsigned char byte) { return kToUnicode[byte]; }

namespace detail {

// Code page 850 holds every character of U+00A0-U+00FF; their bytes by code point.
constexpr std::array<unsigned char, 96> make_latin1_high() {
  std::array<unsigned char, 96> r{};
  for (unsigned b = 0x80; b < 0x100; ++b) {
    char32_t cp = kToUnicode[b];
    if (cp >= 0xA0 && cp <= 0xFF) r[cp - 0xA0] = static_cast<unsigned char>(b);
  }
  return r;
}
inline constexpr std::array<unsigned char, 96> kFromLatin1High = make_latin1_high();

}  // namespace detail

// The code page 850 byte of a code point, or nullopt when there is none (the C1
// controls U+0080-U+009F, the euro sign, curly quotes, ...).
constexpr std::optional<unsigned char> from_unicode(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  if (cp >= 0xA0 && cp <= 0xFF) return detail::kFromLatin1High[cp - 0xA0];
  if (cp < 0x100) return std::nullopt;
  for (unsigned b = 0x80; b < 0x100; ++b)
    if (kToUnicode[b] == cp) return static_cast<unsigned char>(b);
  return std::nullopt;
}

// The capital of a code page 850 letter: a-z and the accented small letters
// that have their capital in the code page (ñ → Ñ, ç → Ç, á → Á, ü → Ü ...).
// Every other byte is returned unchanged.
constexpr unsigned char upper_letter(unsigned char byte) {
  const char32_t cp = kToUnicode[byte];
  if (cp >= U'a' && cp <= U'z') return static_cast<unsigned char>(cp - 0x20);
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) {
    if (auto capital = from_unicode(cp - 0x20)) return *capital;
  }
  return byte;
}

// ---- UTF-8 ----------------------------------------------------------------

enum class Utf8Status {
  kOk,          // a whole, well-formed character
  kIncomplete,  // the bytes end inside a character that could still be completed
  kInvalid,     // not UTF-8: a stray byte, an overlong form, a surrogate, beyond U+10FFFF
};

struct Utf8Char {
  char32_t code_point = 0;  // valid when status is kOk
  std::size_t length = 0;   // bytes taken; for kInvalid the bytes to skip (at least 1)
  Utf8Status status = Utf8Status::kInvalid;
};

// Decodes the character at the start of `bytes` (strict UTF-8). An empty input
// is kIncomplete with length 0. For kInvalid, `length` covers the longest prefix
// that could have begun a character (at least one byte), the unit that becomes
// one fallback byte. Meant for keyboard input, which arrives in pieces.
constexpr Utf8Char decode_utf8_char(std::string_view bytes) {
  if (bytes.empty()) return {0, 0, Utf8Status::kIncomplete};
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char b0 = at(0);
  if (b0 < 0x80) return {b0, 1, Utf8Status::kOk};
  std::size_t need = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0Fu;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07u;
    if (b0 == 0xF0) lo = 0x90;  // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return {0, 1, Utf8Status::kInvalid};
  }
  for (std::size_t i = 1; i <= need; ++i) {
    if (i >= bytes.size()) return {0, i, Utf8Status::kIncomplete};
    unsigned char b = at(i);
    unsigned char min = i == 1 ? lo : 0x80;
    unsigned char max = i == 1 ? hi : 0xBF;
    if (b < min || b > max) return {0, i, Utf8Status::kInvalid};
    cp = (cp << 6) | (b & 0x3Fu);
  }
  return {cp, need + 1, Utf8Status::kOk};
}

// Appends the UTF-8 form of a code point (one not encodable, a surrogate or
// beyond U+10FFFF, is appended as U+FFFD).
void append_utf8(std::string& out, char32_t cp);

// A code page 850 text as UTF-8, every byte through kToUnicode.
std::string to_utf8(std::string_view cp850);

struct FromUtf8 {
  std::string text;             // code page 850 bytes
  std::size_t unmappable = 0;   // well-formed characters replaced by kFallback
  std::size_t malformed = 0;    // broken sequences replaced by kFallback
  bool exact() const { return unmappable == 0 && malformed == 0; }
};

// A UTF-8 text as code page 850. Every character without a byte, and every
// broken sequence (including one cut off at the end), becomes one kFallback.
FromUtf8 from_utf8(std::string_view utf8);

// ---- Byte maps for outside files -------------------------------------------

// Code page 850 byte → Windows-1252 byte (text outputs for the viewer), and →
// ISO-8859-1 byte (form import files). 00-7F are unchanged, control bytes
// included; a character the target lacks becomes kNoCounterpart.
unsigned char to_windows1252(unsigned char byte);
unsigned char to_latin1(unsigned char byte);
std::string to_windows1252(std::string_view cp850);
std::string to_latin1(std::string_view cp850);

// ---- Literals -------------------------------------------------------------

// A UTF-8 string literal turned into code page 850 bytes at compile time:
//   using namespace xb::cp850::literals;
//   std::string_view s = "Continuación ─"_cp850;
// A character code page 850 lacks, or broken UTF-8, stops the compilation.
template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  consteval Utf8Literal(const char (&s)[N]) {  // NOLINT: implicit on purpose
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

namespace detail {

template <std::size_t N>
struct EncodedLiteral {
  char bytes[N]{};
  std::size_t size = 0;
};

inline void literal_not_in_cp850() {}  // not constexpr: calling it makes the literal ill-formed

template <Utf8Literal L>
consteval auto encode_literal() {
  constexpr std::size_t n = sizeof(L.text);
  EncodedLiteral<n> r{};
  std::string_view in(L.text, n - 1);
  std::size_t i = 0;
  while (i < in.size()) {
    Utf8Char c = decode_utf8_char(in.substr(i));
    std::optional<unsigned char> b;
    if (c.status == Utf8Status::kOk) b = from_unicode(c.code_point);
    if (!b) literal_not_in_cp850();
    r.bytes[r.size++] = static_cast<char>(*b);
    i += c.length;
  }
  return r;
}

template <Utf8Literal L>
inline constexpr auto kEncodedLiteral = encode_literal<L>();

}  // namespace detail

namespace literals {

template <Utf8Literal L>
constexpr std::string_view operator""_cp850() {
  return {detail::kEncodedLiteral<L>.bytes, detail::kEncodedLiteral<L>.size};
}

}  // namespace literals

// A literal's bytes as a std::string: text("Año"_cp850). (clang 14 crashes on a
// std::string built straight from the literal in some contexts; a call does not.)
inline std::string text(std::string_view bytes) { return std::string(bytes); }

namespace literals {

}  // namespace literals

}  // namespace xb::cp850
