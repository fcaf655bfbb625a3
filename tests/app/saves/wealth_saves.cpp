// The rows of the wealth-tax entry: the grid and the complementary data.
#include "killed_saves.hpp"

namespace app::test::saves {

std::vector<SaveCase> wealth_saves() { return {}; }

}  // namespace app::test::saves
