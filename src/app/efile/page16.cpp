#include "app/efile/pages.hpp"

namespace app::efile {

void IMPRRO16(Declaration& /*d*/, RecordOut& out) { out.bytes.append(164, ' '); }

}  // namespace app::efile
