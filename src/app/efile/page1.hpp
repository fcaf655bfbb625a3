// Page 1 of the form-100 import file: records T10001 (IMPR1) and T10002 (IMPR1B).
#pragma once

#include "app/efile/income_file.hpp"

namespace app::efile {

// The field part of T10001, then "</T10001>" CR LF, then IMPR1B.
void IMPR1(Declaration& d, RecordOut& out);
// "<T10002> " and the field part of T10002 (the envelope closes the record).
void IMPR1B(Declaration& d, RecordOut& out);

}  // namespace app::efile
