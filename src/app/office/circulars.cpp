// Circular texts (option 6.3) and circular letters.
#include "app/office/office.hpp"

namespace app::office {

void EDITCIRC(Session&) {}
std::optional<CircularRun> load_circular(Session&, const std::string&) { return std::nullopt; }
void IMPRCIRC(Session&, OfficePrint&, const CircularRun&, const Addressee&) {}

}  // namespace app::office
