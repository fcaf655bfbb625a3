#include "app/maint/maintenance.hpp"

namespace app::maint {

void recover_headers(Session& /*s*/) {}
void import_files(Session& /*s*/) {}

}  // namespace app::maint
