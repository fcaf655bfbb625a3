// The office menu's options under the office lock, and option 6.1.
#include "app/office/office.hpp"

namespace app::office {

void ENTRADES(Session&) {}
void MODICABE(Session&) {}

}  // namespace app::office
