#include "app/efile/pages.hpp"

namespace app::efile {

void IMPRRO15(Declaration& /*d*/, RecordOut& out) { out.bytes.append(586, ' '); }

}  // namespace app::efile
