#include "app/efile/pages.hpp"

namespace app::efile {

void IMPRRO3(Declaration& /*d*/, RecordOut& out) { out.bytes.append(832, ' '); }

}  // namespace app::efile
