#include "app/efile/pages.hpp"

namespace app::efile {

void IMPRD(Declaration& /*d*/, RecordOut& out) { out.bytes.append(184, ' '); }

}  // namespace app::efile
