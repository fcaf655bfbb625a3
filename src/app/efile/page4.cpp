#include "app/efile/pages.hpp"

namespace app::efile {

void IMPRRO4(Declaration& /*d*/, RecordOut& out) { out.bytes.append(1224, ' '); }

}  // namespace app::efile
