#include "app/efile/pages.hpp"

namespace app::efile {

void IMPRRO5(Declaration& /*d*/, RecordOut& out) { out.bytes.append(1022, ' '); }
void IMPRRO6(Declaration& /*d*/, RecordOut& out) { out.bytes.append(1276, ' '); }

}  // namespace app::efile
