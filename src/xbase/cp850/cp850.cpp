// Code page 850 conversions: UTF-8 both ways and the byte maps to Windows-1252
// and ISO-8859-1.
#include "xbase/cp850/cp850.hpp"

namespace xb::cp850 {

namespace {

// Bytes 80-FF of code page 850 in Windows-1252. 20 (blank) marks a character
// Windows-1252 lacks: the shades ░▒▓ (B0-B2), the box-drawing lines (B3, B4,
// B9-BC, BF-C5, C8-CE, D9, DA), the blocks █▄▀■ (DB, DC, DF, FE), dotless ı (D5)
// and the double low line ‗ (F2). ƒ (9F) is Windows-1252 83.
constexpr std::array<unsigned char, 128> kHighToWindows1252 = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7,  // 80-87 Ç ü é â ä à å ç
    0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,  // 88-8F ê ë è ï î ì Ä Å
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9,  // 90-97 É æ Æ ô ö ò û ù
    0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x83,  // 98-9F ÿ Ö Ü ø £ Ø × ƒ
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA,  // A0-A7 á í ó ú ñ Ñ ª º
    0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,  // A8-AF ¿ ® ¬ ½ ¼ ¡ « »
    0x20, 0x20, 0x20, 0x20, 0x20, 0xC1, 0xC2, 0xC0,  // B0-B7 ░ ▒ ▓ │ ┤ Á Â À
    0xA9, 0x20, 0x20, 0x20, 0x20, 0xA2, 0xA5, 0x20,  // B8-BF © ╣ ║ ╗ ╝ ¢ ¥ ┐
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xE3, 0xC3,  // C0-C7 └ ┴ ┬ ├ ─ ┼ ã Ã
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xA4,  // C8-CF ╚ ╔ ╩ ╦ ╠ ═ ╬ ¤
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x20, 0xCD, 0xCE,  // D0-D7 ð Ð Ê Ë È ı Í Î
    0xCF, 0x20, 0x20, 0x20, 0x20, 0xA6, 0xCC, 0x20,  // D8-DF Ï ┘ ┌ █ ▄ ¦ Ì ▀
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xFE,  // E0-E7 Ó ß Ô Ò õ Õ µ þ
    0xDE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,  // E8-EF Þ Ú Û Ù ý Ý ¯ ´
    0xAD, 0xB1, 0x20, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8,  // F0-F7 shy ± ‗ ¾ ¶ § ÷ ¸
    0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0x20, 0xA0,  // F8-FF ° ¨ · ¹ ³ ² ■ nbsp
};


std::string map_bytes(std::string_view in, unsigned char (*map)(unsigned char)) {
  std::string out(in.size(), '\0');
  for (std::size_t i = 0; i < in.size(); ++i)
    out[i] = static_cast<char>(map(static_cast<unsigned char>(in[i])));
  return out;
}

}  // namespace

void append_utf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  auto put = [&](char32_t v) { out.push_back(static_cast<char>(static_cast<unsigned char>(v))); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

std::string to_utf8(std::string_view cp850) {
  std::string out;
  out.reserve(cp850.size() + cp850.size() / 2);
  for (char c : cp850) append_utf8(out, to_unicode(static_cast<unsigned char>(c)));
  return out;
}

FromUtf8 from_utf8(std::string_view utf8) {
  FromUtf8 r;
  r.text.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    Utf8Char c = decode_utf8_char(utf8.substr(i));
    if (c.status == Utf8Status::kOk) {
      if (auto b = from_unicode(c.code_point)) {
        r.text.push_back(static_cast<char>(*b));
      } else {
        r.text.push_back(kFallback);
        ++r.unmappable;
      }
    } else {  // invalid, or cut off at the end of the text
      r.text.push_back(kFallback);
      ++r.malformed;
    }
    i += c.length;
  }
  return r;
}

unsigned char to_windows1252(unsigned char byte) {
  return byte < 0x80 ? byte : kHighToWindows1252[byte - 0x80u];
}

// ISO-8859-1 is Windows-1252 without ƒ (code page 850 9F), which becomes a blank.
unsigned char to_latin1(unsigned char byte) { return byte == 0x9F ? 0x20 : to_windows1252(byte); }

std::string to_windows1252(std::string_view cp850) {
  return map_bytes(cp850, [](unsigned char b) { return to_windows1252(b); });
}

std::string to_latin1(std::string_view cp850) {
  return map_bytes(cp850, [](unsigned char b) { return to_latin1(b); });
}

}  // namespace xb::cp850
