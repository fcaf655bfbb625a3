// The rows of the office utilities: the letterhead, the invoice numbering, the concept table, the circulars.
#include "killed_saves.hpp"

namespace app::test::saves {

std::vector<SaveCase> office_saves() { return {}; }

}  // namespace app::test::saves
