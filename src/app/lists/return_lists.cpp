#include "app/lists/lists.hpp"

namespace app::lists {

void ENTRALIS(Session& /*s*/) {}

}  // namespace app::lists
