// The invoice entry.
#include "app/office/office.hpp"

namespace app::office {

void PREPAFAC(Session&) {}

}  // namespace app::office
