#include "app/maint/maintenance.hpp"

namespace app::maint {

void settings_screen(Session& /*s*/) {}

}  // namespace app::maint
