// The rows of the tax agency's files: the direct preparation and the batch runs.
#include "killed_saves.hpp"

namespace app::test::saves {

std::vector<SaveCase> efile_saves() { return {}; }

}  // namespace app::test::saves
