// The rows of the program's shell: the settings at the end, the title line, the lists and the text outputs.
#include "killed_saves.hpp"

namespace app::test::saves {

std::vector<SaveCase> shell_saves() { return {}; }

}  // namespace app::test::saves
