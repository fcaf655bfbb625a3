// The rows of the finishing of the returns: finishing, the bank account, the print states, the comparison report, the invoice entry.
#include "killed_saves.hpp"

namespace app::test::saves {

std::vector<SaveCase> finish_saves() { return {}; }

}  // namespace app::test::saves
