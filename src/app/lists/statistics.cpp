#include "app/lists/lists.hpp"

namespace app::lists {

void ENTESTAD(Session& /*s*/) {}

}  // namespace app::lists
