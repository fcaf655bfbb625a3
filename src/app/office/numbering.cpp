// Option 6.2, the automatic numbering of prepared invoices.
#include "app/office/office.hpp"

namespace app::office {

void FACTURAR(Session&) {}

}  // namespace app::office
