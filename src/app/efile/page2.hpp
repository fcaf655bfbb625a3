// Page 2 of the form-100 import file: record T10003 (IMPR2).
#pragma once

#include "app/efile/income_file.hpp"

namespace app::efile {

void IMPR2(Declaration& d, RecordOut& out);

}  // namespace app::efile
