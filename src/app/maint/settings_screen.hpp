// The settings screen (maintenance option 4, settings_screen in
// maintenance.hpp) as the layout check sees it: its labels, its thirteen fields
// and its question.
#pragma once

#include "app/shell/screen_table.hpp"

namespace app::maint {

ScreenLayout settings_screen_layout();

}  // namespace app::maint
