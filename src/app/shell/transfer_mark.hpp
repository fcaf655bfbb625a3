// The mark of a year transfer (file maintenance, option 2) putting its new
// tables in place, and the start that finishes a transfer a killed station left.
//
// The transfer writes its work copies whole beside the office's tables, under
// names no other work of the program uses (LISTA15.TRA, RENTA15.TRA, and the
// index work files), and then renames them into place one after the other. A
// station switched off between two renames would leave last year's families
// over this year's items (or the reverse): so before the first rename the
// transfer writes the mark TRASPASO.PEN, on disk with the folder's entry, kept
// locked while the station lives, and erased once the transfer is complete:
// the new tables in place, the family counter set and the marker file of the
// outside step (RENPUENT.POS) made. From the first rename on, the transfer is
// thus finished whatever happens. The mark's lines: the highest family number
// transferred, then the family counter as it stood before the transfer (each
// one to three digits).
//
// A mark stands in the folder only while its work copies are whole or renamed
// into place: it is written once they are on disk, and a transfer gives up a
// mark that no station holds (a transfer whose end could not be completed)
// before it writes copies of its own. A start that finds a mark no station
// holds finishes that transfer before it decides any installation of the
// tables: each work copy still there renamed into place (the index files of
// the table it replaces erased first: the opening builds them again), the
// family counter set, RENPUENT.POS made and the mark erased. The counter is
// set only while it still stands as before the transfer (the transfer's run
// never got to set it): a counter that moved since is the transfer's, and
// numbers given out after it are never taken back. A mark held by another
// station is a transfer under way there: the start is refused. A mark that
// does not read whole was being written when its station was killed, before
// any rename: it is erased and nothing else is done.
//
// A mark of one line (the highest family alone), as an earlier version of the
// program wrote it, stands for the work copies of that version, LISTA15.TMP
// and RENTA15.TMP, renamed only while no installation of the tables is under
// way (whose upgrade writes its own LISTA15.TMP); its counter is set to the
// highest family transferred or recorded since, whichever is higher.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "app/shell/pending_mark.hpp"
#include "app/shell/session.hpp"

namespace app {

// The work copies of the transfer, and its mark.
inline constexpr std::string_view kFamiliesWork = "LISTA15.TRA";
inline constexpr std::string_view kItemsWork = "RENTA15.TRA";
inline constexpr std::string_view kTransferMark = "TRASPASO.PEN";

class TransferMark {
 public:
  // The mark of this station's transfer of families up to `highest`, the
  // family counter standing at `counter_before`, written and on disk with the
  // folder's entry, and locked. Throws std::runtime_error when the folder
  // refuses it; no mark is left then.
  static TransferMark write(const Session& s, long highest, long counter_before);

  // The mark of a transfer as a killed station left it, locked: none when
  // there is none, when another station holds it (`held`), or when it cannot
  // be looked at (`error`, the errno). A mark that does not read as one is
  // erased (none).
  struct Found;
  static Found left_by_killed_station(const Session& s);

  // Before the tables are opened: the work copies of the mark still there
  // renamed into place, the index files of each table they replace erased
  // first, and the folder flushed.
  void put_tables_in_place(const Session& s) const;
  // Once RENTEXTO is open (the tables of the transfer may not be): the family
  // counter set as above, RENPUENT.POS made, the transfer completed.
  void finish(Session& s);
  // The transfer complete: the folder flushed, then the mark erased and the
  // lock let go. Throws std::system_error when either fails: the mark stays
  // for the next start, which finishes the transfer again (its tables are in
  // place, and a counter moved since is left), and the caller tells it.
  void complete() { mark_.complete(); }
  // The transfer given up before its first rename: the mark erased.
  void erase() noexcept { mark_.erase(); }
  // A transfer whose end could not be completed, given up for a new one: the
  // mark erased and the folder flushed, so that no mark stands while new work
  // copies are written. Throws std::system_error when the folder refuses.
  void give_up(const Session& s);

 private:
  TransferMark(PendingMark mark, long highest, std::optional<long> counter_before)
      : mark_(std::move(mark)), highest_(highest), counter_before_(counter_before) {}
  PendingMark mark_;
  long highest_ = 0;
  std::optional<long> counter_before_;  // none in a mark of an earlier version
};

struct TransferMark::Found {
  std::optional<TransferMark> mark;
  bool held = false;
  int error = 0;
};

// The marker file of a transfer done, for a step outside the program: the
// shipped RENPUENT.NEG becomes RENPUENT.POS when that is not there yet.
void make_outside_step_marker(const Session& s);

}  // namespace app
