// Code page 850 texts in the terminal's character set.
#include "console/terminal_text.hpp"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstddef>

#include "xbase/cp850/cp850.hpp"

namespace con {

namespace {

// The character set of the C locale, plain ASCII.
constexpr const char* kAsciiCodeset = "ANSI_X3.4-1968";

// "UTF-8", "utf8", "UTF_8" ... all name UTF-8.
bool is_utf8(const std::string& codeset) {
  std::string bare;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    bare += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return bare == "UTF8";
}

// Every character outside ASCII as kFallbackChar.
std::string ascii_only(std::string_view cp850) {
  std::string out(cp850);
  for (char& c : out)
    if (static_cast<unsigned char>(c) >= 0x80) c = kFallbackChar;
  return out;
}

// The UTF-8 text through an open converter. A character it cannot convert even
// by transliteration becomes kFallbackChar, and the conversion goes on after it.
std::string convert(iconv_t cd, const std::string& utf8) {
  std::string out;
  char buffer[256];
  char* in = const_cast<char*>(utf8.data());  // iconv's signature; the input is not written
  std::size_t in_left = utf8.size();
  bool flushing = false;  // after the input: the converter's closing shift sequence
  for (;;) {
    char* to = buffer;
    std::size_t to_left = sizeof buffer;
    const std::size_t rc =
        flushing ? ::iconv(cd, nullptr, nullptr, &to, &to_left) : ::iconv(cd, &in, &in_left, &to, &to_left);
    const int err = rc == static_cast<std::size_t>(-1) ? errno : 0;
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (err == E2BIG) continue;
    if ((err == EILSEQ || err == EINVAL) && !flushing && in_left > 0) {
      // One whole UTF-8 character is skipped (the text is well-formed UTF-8).
      const std::size_t at = utf8.size() - in_left;
      std::size_t skip = xb::cp850::decode_utf8_char(std::string_view(utf8).substr(at)).length;
      if (skip == 0 || skip > in_left) skip = in_left;
      out += kFallbackChar;
      in += skip;
      in_left -= skip;
      continue;
    }
    if (err != 0 || flushing) break;  // done, or a failure of the converter itself
    flushing = true;
  }
  return out;
}

}  // namespace

std::string text_in_charset(std::string_view cp850, const std::string& codeset) {
  std::string utf8 = xb::cp850::to_utf8(cp850);
  if (is_utf8(codeset)) return utf8;
  iconv_t cd = ::iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return ascii_only(cp850);
  std::string out = convert(cd, utf8);
  ::iconv_close(cd);
  return out;
}

std::string terminal_text(std::string_view cp850) {
  // The environment's LC_CTYPE, loaded apart from the global locale (which the
  // console may have set to another one) and made this thread's while the text
  // is converted, so that transliteration follows its rules.
  struct TerminalLocale {
    locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    locale_t previous = locale ? ::uselocale(locale) : static_cast<locale_t>(nullptr);
    ~TerminalLocale() {
      if (!locale) return;
      ::uselocale(previous);
      ::freelocale(locale);
    }
  } terminal;
  if (!terminal.locale) return text_in_charset(cp850, kAsciiCodeset);
  return text_in_charset(cp850, ::nl_langinfo_l(CODESET, terminal.locale));
}

}  // namespace con
