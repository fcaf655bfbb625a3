// Options 6.6 and 6.7: the addressees by declarations, and address labels.
#include "app/office/office.hpp"

namespace app::office {

void LIMICIRC(Session&) {}
void IMPRETIQ(OfficePrint&, LabelRow&, const Addressee&) {}
void flush_labels(OfficePrint&, LabelRow&) {}

}  // namespace app::office
