#include "app/shell/session.hpp"

#include <utility>

#include "app/shell/settings.hpp"
#include "xbase/num/date_format.hpp"

namespace app {

Session::Session(con::Console& console_, std::filesystem::path data_dir)
    : console(console_), editor(console_), A_VENTANA(console_.screen()), dir(std::move(data_dir)) {
  set_setting_defaults(*this);
  apply_forced_settings(*this);
  MFECHA = xb::today();
  MLONG = MMEMPAGINA;
  MCURSOR = MMEMCURSOR;
}

}  // namespace app
