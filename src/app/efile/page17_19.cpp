#include "app/efile/pages.hpp"

namespace app::efile {

void IMPRRO17(Declaration& /*d*/, RecordOut& out) { out.bytes.append(547, ' '); }
void IMPRRO18(Declaration& /*d*/, RecordOut& out) { out.bytes.append(520, ' '); }
void IMPRRO19(Declaration& /*d*/, RecordOut& out) { out.bytes.append(1837, ' '); }

}  // namespace app::efile
