#include "app/efile/pages.hpp"

namespace app::efile {

void IMPRRO11(Declaration& /*d*/, RecordOut& out) { out.bytes.append(457, ' '); }
void IMPRRO12(Declaration& /*d*/, RecordOut& out) { out.bytes.append(559, ' '); }
void IMPRRO13(Declaration& /*d*/, RecordOut& out) { out.bytes.append(415, ' '); }

}  // namespace app::efile
