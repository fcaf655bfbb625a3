// The member codes of the return pages: the return's person digits without the
// couple's "0", the member at place n coded by its own digit, as a digit for
// the import file or as "DECLAR.", "CONYUG." or "HIJO n" for a page.
#include "app/display/member_code.hpp"

namespace app::display {

std::string person_code(std::string_view members, int n, bool file) {
  std::string digits;
  for (const char ch : members)
    if (ch >= '1' && ch <= '8') digits += ch;
  if (n < 1 || static_cast<std::size_t>(n) > digits.size()) return {};
  // A member's own return: the member is its declarant.
  const int digit = digits.size() == 1 ? 1 : digits[static_cast<std::size_t>(n - 1)] - '0';
  if (file) return std::string(1, static_cast<char>('0' + digit + 1));
  if (digit == 1) return "DECLAR.";
  if (digit == 2) return "CONYUG.";
  return "HIJO " + std::to_string(digit - 2);
}

std::string F_PERCE(const PageContext& c, int n) { return person_code(c.MMENUVIS, n, file_mode(c.s)); }

}  // namespace app::display
