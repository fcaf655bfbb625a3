#include "console/terminal_text.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace con {
namespace {

// "¡ ERROR ñ" in code page 850: ¡ is A1 in Unicode but AD in code page 850, ñ is A4.
constexpr const char* kMessage = "\xAD ERROR \xA4";

bool all_ascii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

TEST(TextInCharset, ExactWhereTheCharacterSetHasTheCharacters) {
  struct Case {
    const char* cp850;
    const char* codeset;
    std::string expected;
  };
  const Case cases[] = {
      {kMessage, "UTF-8", "\xC2\xA1 ERROR \xC3\xB1"},
      {kMessage, "utf8", "\xC2\xA1 ERROR \xC3\xB1"},
      // Box corner, shade and a line break: Unicode, the control byte as it is.
      {"\xC9\xB0\n", "UTF-8", "\xE2\x95\x94\xE2\x96\x91\n"},
      {kMessage, "ISO-8859-1", "\xA1 ERROR \xF1"},
      {"A\xA4o", "ISO-8859-15", "A\xF1o"},
      // A character set iconv does not know: ASCII, every other character replaced.
      {kMessage, "NO-SUCH-CHARSET", "? ERROR ?"},
      {"", "ISO-8859-1", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text_in_charset(c.cp850, c.codeset), c.expected) << c.codeset << " / " << c.cp850;
}

// What a character set lacks is transliterated or replaced, as the locale's
// rules say, but never dropped, and the text after it comes through.
TEST(TextInCharset, WhatTheCharacterSetLacksIsReplacedAndTheRestKept) {
  const std::string ascii = text_in_charset(kMessage, "ANSI_X3.4-1968");
  EXPECT_TRUE(all_ascii(ascii)) << ascii;
  ASSERT_EQ(ascii.size(), 9u) << ascii;
  EXPECT_EQ(ascii.substr(1, 7), " ERROR ");

  const std::string latin1 = text_in_charset("\xC9\xCD\xBB fin \xA4", "ISO-8859-1");  // ╔═╗ fin ñ
  ASSERT_EQ(latin1.size(), 9u) << latin1;
  EXPECT_TRUE(all_ascii(latin1.substr(0, 3))) << latin1;
  EXPECT_EQ(latin1.substr(3), " fin \xF1");
}

// Sets LC_ALL for one test and puts back what was there.
class LocaleEnv {
 public:
  explicit LocaleEnv(const char* value) {
    if (const char* old = std::getenv("LC_ALL")) old_ = old;
    ::setenv("LC_ALL", value, 1);
  }
  ~LocaleEnv() {
    if (old_)
      ::setenv("LC_ALL", old_->c_str(), 1);
    else
      ::unsetenv("LC_ALL");
  }
  LocaleEnv(const LocaleEnv&) = delete;
  LocaleEnv& operator=(const LocaleEnv&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(TerminalText, FollowsTheEnvironmentsLocale) {
  struct Case {
    const char* locale;
    std::string expected;
  };
  const Case cases[] = {
      {"C.UTF-8", "\xC2\xA1 ERROR \xC3\xB1"},
      // The C locale transliterates nothing: plain ASCII with the replacement sign.
      {"C", "? ERROR ?"},
      {"POSIX", "? ERROR ?"},
      // A locale the system cannot load counts as ASCII.
      {"xx_XX.NO-SUCH-CHARSET", "? ERROR ?"},
  };
  for (const Case& c : cases) {
    LocaleEnv env(c.locale);
    EXPECT_EQ(terminal_text(kMessage), c.expected) << "LC_ALL=" << c.locale;
  }
}

// The console sets the program's character type to C.UTF-8 on a terminal that
// is not UTF-8; the messages after it still follow the environment.
TEST(TerminalText, TheProgramsOwnLocaleDoesNotCount) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  {
    LocaleEnv env("C");
    EXPECT_EQ(terminal_text(kMessage), "? ERROR ?");  // not C.UTF-8's "! ERROR n"
  }
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");  // and it is left as it was
  std::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace
}  // namespace con
