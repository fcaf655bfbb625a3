// The Session built: the settings' defaults and forced values, today's date as
// the work date, the page length and cursor copied from the settings, and row
// 23 limited to column 78.
#include "app/shell/session.hpp"

#include <utility>

#include "app/shell/settings.hpp"
#include "app/shell/toolkit.hpp"
#include "xbase/num/date_format.hpp"

namespace app {

Session::Session(con::Console& console_, std::filesystem::path data_dir)
    : console(console_), editor(console_), A_VENTANA(console_.screen()), dir(std::move(data_dir)) {
  set_setting_defaults(*this);
  apply_forced_settings(*this);
  today = xb::today();
  MFECHA = today;
  MLONG = MMEMPAGINA;
  MCURSOR = MMEMCURSOR;
  // No prompt, hint or message runs over the frame's right side.
  console.screen().set_text_limit(kPromptRow, kPromptLastCol);
}

std::string filing_members(std::string_view menudecla) {
  std::string digits;
  for (const char c : menudecla)
    if (c >= '1' && c <= '8') digits += c;
  return digits;
}

}  // namespace app
