#include "app/efile/pages.hpp"

namespace app::efile {

void IMPRRO7(Declaration& /*d*/, RecordOut& out) { out.bytes.append(1089, ' '); }
void IMPRRO8(Declaration& /*d*/, RecordOut& out) { out.bytes.append(953, ' '); }

}  // namespace app::efile
