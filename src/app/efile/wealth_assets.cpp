#include "app/efile/wealth_pages.hpp"

namespace app::efile {

void IMPPA2(Declaration& /*d*/, RecordOut& out) { out.bytes.append(1467, ' '); }
void IMPPA3(Declaration& /*d*/, RecordOut& out) { out.bytes.append(1713, ' '); }
void IMPPA4(Declaration& /*d*/, RecordOut& out) { out.bytes.append(2128, ' '); }
void IMPPA5(Declaration& /*d*/, RecordOut& out) { out.bytes.append(2065, ' '); }
void IMPPA6(Declaration& /*d*/, RecordOut& out) { out.bytes.append(1245, ' '); }
void IMPPA7(Declaration& /*d*/, RecordOut& out) { out.bytes.append(1736, ' '); }
void IMPPA8(Declaration& /*d*/, RecordOut& out) { out.bytes.append(1778, ' '); }

}  // namespace app::efile
