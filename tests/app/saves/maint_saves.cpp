// The rows of file maintenance: the index rebuild, the year transfer, the deletion of a family, the settings screen, the import files.
#include "killed_saves.hpp"

namespace app::test::saves {

std::vector<SaveCase> maint_saves() { return {}; }

}  // namespace app::test::saves
