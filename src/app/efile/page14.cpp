#include "app/efile/pages.hpp"

namespace app::efile {

void IMPRRO14(Declaration& /*d*/, RecordOut& out) { out.bytes.append(692, ' '); }

}  // namespace app::efile
