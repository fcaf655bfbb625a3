#include "app/efile/wealth_pages.hpp"

namespace app::efile {

void IMPPA9(Declaration& /*d*/, RecordOut& out) { out.bytes.append(390, ' '); }
void IMPPA10(Declaration& /*d*/, RecordOut& out) { out.bytes.append(303, ' '); }
void IMPPAD(Declaration& /*d*/, RecordOut& out) { out.bytes.append(127, ' '); }

}  // namespace app::efile
