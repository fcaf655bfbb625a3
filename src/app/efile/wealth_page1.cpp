#include "app/efile/wealth_pages.hpp"

namespace app::efile {

void IMPPA1(Declaration& /*d*/, RecordOut& out) { out.bytes.append(791, ' '); }

}  // namespace app::efile
