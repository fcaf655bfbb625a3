// Options 6.4 and 6.5: the invoice selection, the list and the invoices or receipts.
#include "app/office/office.hpp"

namespace app::office {

void LIMIFACT(Session&, const std::string&) {}

}  // namespace app::office
