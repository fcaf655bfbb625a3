/*
 * Tests the code page 850 conversions in both directions against the glyphs the program draws and,
 * where iconv has the code pages, against the system's converters byte by byte. from_utf8 results
 * carry the converted text together with counts of unmappable and malformed input, and the tests
 * check exact() both true and false. decode_utf8_char is fed partial input as key reads deliver
 * it. to_windows1252 and to_latin1 are checked to give a blank exactly where the target set lacks
 * a character. The _cp850 literal, append_utf8 and upper_letter are covered too.
 */
#include "xbase/cp850/cp850.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>
#include <string>

namespace xb::cp850 {
namespace {

using namespace xb::cp850::literals;

// Inclusive at both ends; an unsigned counter rather than a char can pass 255, so the loop ends.
std::string all_bytes(unsigned from, unsigned to) {
  std::string s;
  for (unsigned b = from; b <= to; ++b) s.push_back(static_cast<char>(b));
  return s;
}

// One character through the C library's converter; nullopt when it cannot convert.
std::optional<std::string> iconv_one(const char* to, const char* from, std::string in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char out[16];
  char* inp = in.data();
  std::size_t inleft = in.size();
  char* outp = out;
  std::size_t outleft = sizeof out;
  // One call over the whole input; an error or any input left over counts as not convertible,
  // which the map test reads as the target lacking the character.
  std::size_t rc = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1) || inleft != 0) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(outp - out));
}

// Only opening a converter is tried, so tests can be skipped where a code page is absent.
bool iconv_has(const char* name) {
  iconv_t cd = iconv_open("UTF-8", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

// The glyphs the system's screens, lists and forms use, with their bytes.
struct Glyph {
  const char* utf8;
  unsigned char byte;
};
constexpr Glyph kGlyphs[] = {
    {"╔", 0xC9}, {"║", 0xBA}, {"░", 0xB0}, {"═", 0xCD}, {"╝", 0xBC}, {"█", 0xDB},
    {"╗", 0xBB}, {"╚", 0xC8}, {"▄", 0xDC}, {"▀", 0xDF}, {"┌", 0xDA}, {"│", 0xB3},
    {"└", 0xC0}, {"─", 0xC4}, {"┘", 0xD9}, {"á", 0xA0}, {"é", 0x82}, {"í", 0xA1},
    {"ó", 0xA2}, {"ú", 0xA3}, {"ñ", 0xA4}, {"Ñ", 0xA5}, {"ü", 0x81}, {"Ü", 0x9A},
    {"¿", 0xA8}, {"¡", 0xAD}, {"º", 0xA7}, {"ª", 0xA6}, {"Ç", 0x80}, {"ç", 0x87},
    {"Á", 0xB5}, {"´", 0xEF},
};

TEST(Cp850Table, GlyphsOfTheScreensAndFormsBothWays) {
  for (const Glyph& g : kGlyphs) {
    SCOPED_TRACE(g.utf8);
    EXPECT_EQ(to_utf8(std::string(1, static_cast<char>(g.byte))), g.utf8);
    FromUtf8 back = from_utf8(g.utf8);
    // exact() must hold, since every glyph in the table exists in code page 850.
    EXPECT_TRUE(back.exact());
    EXPECT_EQ(back.text, std::string(1, static_cast<char>(g.byte)));
  }
}

TEST(Cp850Table, ControlBytesStayControlCharacters) {
  // These bytes must map to the code point of the same value and not to a glyph.
  for (unsigned b : {0x00u, 0x07u, 0x0Au, 0x0Du, 0x1Au, 0x1Bu, 0x1Fu, 0x7Fu})
    EXPECT_EQ(to_unicode(static_cast<unsigned char>(b)), static_cast<char32_t>(b)) << b;
}

// Every byte against the C library's own code page 850 converter.
TEST(Cp850Table, AgreesWithTheSystemConverterOnAllBytes) {
  if (!iconv_has("IBM850")) GTEST_SKIP() << "iconv lacks IBM850";
  for (unsigned b = 0; b < 256; ++b) {
    auto utf8 = iconv_one("UTF-8", "IBM850", std::string(1, static_cast<char>(b)));
    ASSERT_TRUE(utf8) << b;
    std::string ours;
    // Our byte-to-code-point table, encoded by our own UTF-8 encoder, must equal iconv's output
    // byte for byte.
    append_utf8(ours, to_unicode(static_cast<unsigned char>(b)));
    EXPECT_EQ(ours, *utf8) << "byte " << b;
  }
}

TEST(Cp850Table, EveryByteRoundTripsThroughUtf8) {
  std::string bytes = all_bytes(0, 255);
  // All 256 bytes, out to UTF-8 and back, must come back unchanged and need no replacement.
  FromUtf8 back = from_utf8(to_utf8(bytes));
  EXPECT_TRUE(back.exact());
  EXPECT_EQ(back.text, bytes);
}

TEST(Cp850FromUtf8, LossyInputIsReplacedAndCounted) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
    std::size_t unmappable, malformed;
  };
  // A valid but unmappable character gives one "?" however many bytes it has (the emoji's four
  // give one), and a truncated sequence gives one; bytes that can never start a valid form
  // (overlong, surrogate, above U+10FFFF, stray continuation) give one each.
  const Case cases[] = {
      {"euro sign", "5 €", "5 ?", 1, 0},
      {"curly quote and C1 control", "\xE2\x80\x9C" "a\xC2\x85", "?a?", 2, 0},
      {"cut off at the end", "a\xC3", "a?", 0, 1},
      {"cut off before ASCII", "\xE2\x94" "A", "?A", 0, 1},
      {"overlong slash", "\xC0\xAF", "??", 0, 2},
      {"surrogate", "\xED\xA0\x80", "???", 0, 3},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????", 0, 4},
      {"stray continuation", "\x80" "b", "?b", 0, 1},
      {"four-byte emoji", "x\xF0\x9F\x98\x80", "x?", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FromUtf8 r = from_utf8(c.in);
    EXPECT_EQ(r.text, c.out);
    EXPECT_EQ(r.unmappable, c.unmappable);
    EXPECT_EQ(r.malformed, c.malformed);
    EXPECT_FALSE(r.exact());
  }
}

TEST(Cp850FromUtf8, KeyInputArrivesInPieces) {
  // "ñ" = C3 B1 and "─" = E2 94 80 split across reads: incomplete until whole.
  EXPECT_EQ(decode_utf8_char("").status, Utf8Status::kIncomplete);
  Utf8Char half = decode_utf8_char("\xC3");
  EXPECT_EQ(half.status, Utf8Status::kIncomplete);
  // length counts the bytes held so far of the unfinished character.
  EXPECT_EQ(half.length, 1u);
  EXPECT_EQ(decode_utf8_char("\xE2\x94").status, Utf8Status::kIncomplete);
  Utf8Char whole = decode_utf8_char("\xE2\x94\x80rest");
  EXPECT_EQ(whole.status, Utf8Status::kOk);
  EXPECT_EQ(whole.length, 3u);
  // The decoded code point maps back to the same byte the glyph table gives for ─.
  EXPECT_EQ(from_unicode(whole.code_point), std::optional<unsigned char>(0xC4));
  // Both functions are usable at compile time.
  static_assert(decode_utf8_char("\xC3\xB1").code_point == U'ñ');
  static_assert(from_unicode(U'ñ') == 0xA4 && !from_unicode(U'€'));
}

TEST(Cp850Maps, OutsideFileBytes) {
  struct Case {
    unsigned char in, win, latin;
  };
  const Case cases[] = {
      {0x0D, 0x0D, 0x0D}, {0x0A, 0x0A, 0x0A}, {'A', 'A', 'A'}, {0x7F, 0x7F, 0x7F},
      // the letters the list filter keeps, identical in both sets
      {0xA4, 0xF1, 0xF1}, {0xA5, 0xD1, 0xD1}, {0x80, 0xC7, 0xC7}, {0x87, 0xE7, 0xE7},
      {0xA0, 0xE1, 0xE1}, {0x82, 0xE9, 0xE9}, {0xA1, 0xED, 0xED}, {0xA2, 0xF3, 0xF3},
      {0xA3, 0xFA, 0xFA},
      // the acute accent kept in names
      {0xEF, 0xB4, 0xB4},
      // ƒ exists in Windows-1252 only
      {0x9F, 0x83, 0x20},
      // boxes, blocks, ı and ‗ have no counterpart in either
      {0xB3, 0x20, 0x20}, {0xC4, 0x20, 0x20}, {0xDB, 0x20, 0x20}, {0xFE, 0x20, 0x20},
      {0xD5, 0x20, 0x20}, {0xF2, 0x20, 0x20},
      {0xFF, 0xA0, 0xA0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_windows1252(c.in), c.win) << int{c.in};
    EXPECT_EQ(to_latin1(c.in), c.latin) << int{c.in};
  }
  // The string forms map byte by byte, keeping CR LF and blanking the box line.
  EXPECT_EQ(to_windows1252("Ca\xA4" "a \xB3\r\n"), "Ca\xF1" "a  \r\n");
  EXPECT_EQ(to_latin1("\x9F\xA5"), " \xD1");
}

// Every byte against the C library's converters: the same character, or a blank
// exactly when the target set lacks it.
TEST(Cp850Maps, AgreeWithTheSystemConverterOnAllBytes) {
  if (!iconv_has("IBM850") || !iconv_has("CP1252") || !iconv_has("ISO-8859-1"))
    GTEST_SKIP() << "iconv lacks one of the code pages";
  for (unsigned b = 0; b < 256; ++b) {
    // The IBM850 decoding of each byte is the reference, which is then encoded into each target
    // set.
    std::string utf8 = *iconv_one("UTF-8", "IBM850", std::string(1, static_cast<char>(b)));
    auto win = iconv_one("CP1252", "UTF-8", utf8);
    auto latin = iconv_one("ISO-8859-1", "UTF-8", utf8);
    EXPECT_EQ(to_windows1252(static_cast<unsigned char>(b)),
              win ? static_cast<unsigned char>((*win)[0]) : 0x20) << "byte " << b;
    EXPECT_EQ(to_latin1(static_cast<unsigned char>(b)),
              latin ? static_cast<unsigned char>((*latin)[0]) : 0x20) << "byte " << b;
  }
}

TEST(Cp850Literal, EncodedAtCompileTime) {
  constexpr std::string_view s = "Continuación ─│ñ"_cp850;
  // Sixteen characters give 16 bytes: each multi-byte UTF-8 letter becomes a single byte.
  static_assert(s.size() == 16);
  EXPECT_EQ(s, "Continuaci\xA2n \xC4\xB3\xA4");
  EXPECT_EQ(""_cp850, "");
  // The size comes from the literal's length and not from a terminating zero, so the embedded zero
  // is kept.
  EXPECT_EQ("a\0b"_cp850.size(), 3u);  // an embedded zero byte is kept
}

TEST(Cp850ToUtf8, AppendsEveryLengthOfForm) {
  std::string out;
  // The surrogate cannot be encoded and is written as the replacement character U+FFFD, so the
  // lengths add up as 1+1+2+3+4+3 = 14 bytes.
  for (char32_t cp : {U'\0', U'A', U'ñ', U'═', U'😀', static_cast<char32_t>(0xD800)})
    append_utf8(out, cp);
  EXPECT_EQ(out, std::string("\0A\xC3\xB1\xE2\x95\x90\xF0\x9F\x98\x80\xEF\xBF\xBD", 14));
}

}  // namespace
}  // namespace xb::cp850

// Lies outside xb::cp850 and the anonymous namespace, so it reaches upper_letter through a
// using-declaration.
TEST(Cp850Upper, LettersAndAccentedLettersRiseOthersStay) {
  using xb::cp850::upper_letter;
  const std::vector<std::pair<unsigned char, unsigned char>> cases = {
      {'a', 'A'}, {'z', 'Z'}, {0xA4, 0xA5} /* ñ Ñ */, {0x87, 0x80} /* ç Ç */, {0xA0, 0xB5} /* á Á */,
      {0x82, 0x90} /* é É */, {0xA1, 0xD6} /* í Í */, {0xA2, 0xE0} /* ó Ó */, {0xA3, 0xE9} /* ú Ú */,
      {0x81, 0x9A} /* ü Ü */, {'A', 'A'}, {'5', '5'}, {0xA5, 0xA5}, {0xE1, 0xE1} /* ß stays */,
      {0xC9, 0xC9} /* box */};
  // Bytes with no lowercase-to-uppercase pair in the cases (digits, letters already uppercase, ß,
  // box characters) must come back unchanged.
  for (auto [in, out] : cases) EXPECT_EQ(upper_letter(in), out) << int(in);
}
