// The captions of the entry screens: a page of the screen-text table RENTEXTO
// (work area 2). The records that share one key form a page in record order,
// in blocks of 18: a title line and 17 body lines. The title is written
// trimmed, with one blank before and after, centred on row 3 between columns 1
// and 78 (frame colour); the body lines at column 1 of rows 5 to 21, 78 columns
// each. A page key missing from the table leaves the body lines blank.
//
// The area selected before the call is selected again afterwards.
//
// Errors: table errors pass through.
#pragma once

#include <string_view>

#include "app/shell/session.hpp"

namespace app {

inline constexpr int kCaptionBlockRecords = 18;  // a title and 17 body lines

// Paints block `block` (0 the first) of the page `key`.
void paint_caption(Session& s, std::string_view key, int block = 0);

}  // namespace app
