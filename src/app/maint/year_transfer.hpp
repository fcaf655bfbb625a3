// Loading last year's families and items (maintenance option 2) and the import
// of the text files that other office programs export (option 5); see
// maintenance.hpp for the entry and the exit shared by every option.
//
// The transfer writes the new family and item tables as work copies
// (LISTA15.TRA, RENTA15.TRA) beside the office's tables and renames them into
// place only when both are whole. Last year's tables (LISTA14.DBF, RENTA14.DBF)
// are opened where they are, shared and for reading only, and read in file order
// without their indexes, so that nothing is ever written into last year's
// folder. The folder chosen is saved in MMEMDIRANT once the new tables are in
// place. From the first rename on the transfer is finished whatever happens:
// its mark (shell/transfer_mark.hpp) lets the next start finish what a station
// killed half way left.
#pragma once

#include <cstdint>
#include <string_view>

namespace app::maint {

// The seam through which a test makes the transfer fail half-way: when set, it
// is called after each record made for the work copies (families first, then
// items) with the count made so far, and an exception it throws stops the
// transfer as a failing disk would. Unset in the program.
using TransferProbe = void (*)(std::uint32_t records_written);
void set_transfer_probe(TransferProbe probe);

}  // namespace app::maint
