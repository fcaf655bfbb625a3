#include "app/efile/pages.hpp"

namespace app::efile {

void IMPRRO9(Declaration& /*d*/, RecordOut& out) { out.bytes.append(1283, ' '); }
void IMPRRO10(Declaration& /*d*/, RecordOut& out) { out.bytes.append(666, ' '); }

}  // namespace app::efile
