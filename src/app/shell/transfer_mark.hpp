// The mark of a year transfer (file maintenance, option 2) putting its new
// tables in place, and the start that finishes a transfer a killed station left.
//
// The transfer writes its work copies whole beside the office's tables
// (LISTA15.TMP, RENTA15.TMP, the index work files) and then renames them into
// place one after the other. A station switched off between two renames would
// leave last year's families over this year's items (or the reverse): so
// before the first rename the transfer writes the mark TRASPASO.PEN (the
// highest family number transferred, a line of text), flushes it and the folder
// to disk, keeps it locked while the station lives, and erases it once the
// transfer is complete: the new tables in place, the family counter set and
// the marker file of the outside step (RENPUENT.POS) made. From the first
// rename on, the transfer is thus finished whatever happens.
//
// A start that finds a mark no station holds finishes that transfer, in two
// steps around the installation and opening of the tables: before them, each
// work copy still there is renamed into place (the index files of the table it
// replaces erased first: the opening builds them again); once the tables are
// open, the family counter is set from the mark, RENPUENT.POS made and the mark
// erased. A mark held by another station (a transfer under way there) is left
// alone. A mark that does not read whole was being written when its station was
// killed, before any rename: it is erased and nothing else is done (the work
// copies stay until the next transfer writes them anew).
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "app/shell/pending_mark.hpp"
#include "app/shell/session.hpp"

namespace app {

// The work copies of the transfer, and its mark.
inline constexpr std::string_view kFamiliesWork = "LISTA15.TMP";
inline constexpr std::string_view kItemsWork = "RENTA15.TMP";
inline constexpr std::string_view kTransferMark = "TRASPASO.PEN";

class TransferMark {
 public:
  // The mark of this station's transfer, written and on disk with the folder's
  // entry, and locked. Throws std::runtime_error when the folder refuses it;
  // no mark is left then.
  static TransferMark write(const Session& s, long highest);
  // The mark of a transfer that a killed station left, locked; nullopt when
  // there is none or another station holds it, or when it cannot be looked at
  // (`error`, when given, gets the errno; 0 otherwise). A mark that does not
  // read as one is erased (nullopt).
  static std::optional<TransferMark> left_by_killed_station(const Session& s, int* error = nullptr);

  // Before the tables are opened: the work copies still there renamed into
  // place, the index files of each table they replace erased first.
  void put_tables_in_place(const Session& s) const;
  // Once the tables are open: the family counter set to the highest number
  // transferred, RENPUENT.POS made, the mark erased.
  void finish(Session& s);
  // The transfer complete: the folder flushed, then the mark erased and the
  // lock let go. A folder that cannot be flushed leaves the mark to the next
  // start, which finishes the transfer again.
  void complete() noexcept;
  // The transfer given up before its first rename: the mark erased.
  void erase() noexcept { mark_.erase(); }

 private:
  TransferMark(PendingMark mark, long highest) : mark_(std::move(mark)), highest_(highest) {}
  PendingMark mark_;
  long highest_ = 0;
};

// The marker file of a transfer done, for a step outside the program: the
// shipped RENPUENT.NEG becomes RENPUENT.POS when that is not there yet.
void make_outside_step_marker(const Session& s);

}  // namespace app
