// Record locks and the shared tables: the two retrying lock functions RECLOCK
// and ADDREC, the releases, the lock records of the screen-text table
// RENTEXTO, the table-wide locks of file maintenance, and the commit that the
// setting MMEMDOS asks for.
//
// Every table is opened shared by every workstation. A workstation writes a
// record only while it holds that record's lock (or the table's), appends
// through ADDREC, and keeps lasting claims (a family being worked on) in fields,
// because taking a record lock releases the other record locks it holds in the
// same table. The locks themselves are the runtime's byte-range locks
// (docs/formats/dbf.md): two Sessions in one process conflict like two stations.
//
// Waiting: a refused try is followed by a pause of half a second, a key pressed
// during the pause ends it early and is consumed (lost), and the try is repeated.
// One thread per workstation; nothing runs in the background. Alt+C during a
// pause ends the program (con::QuitProgram passes through).
//
// Errors: table errors (DbfError, WorkAreaError) pass through; a refused lock is
// a false result, never an exception.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "app/data/screen_texts.hpp"
#include "app/shell/session.hpp"

namespace app {

inline constexpr double kLockPause = 0.5;           // seconds between tries
inline constexpr double kDefaultLockSeconds = 2.0;  // RECLOCK() and ADDREC() without argument

// The half-second pause between lock tries (a key ends it and is consumed).
void lock_pause(Session& s);

// RECLOCK(seconds): locks the current record of the current area. 0 waits
// without limit; otherwise it tries, pauses and subtracts 0.5 while time is
// left: with 2 seconds, five tries in all. True when locked.
bool RECLOCK(Session& s, double seconds = kDefaultLockSeconds);
// ADDREC(seconds): appends a blank record to the current area's table and
// leaves it current and locked; retries like RECLOCK while another station
// holds the append lock. True when appended.
bool ADDREC(Session& s, double seconds = kDefaultLockSeconds);
// Asked before a new record is typed into the table of `area`: when the table
// cannot take an append (cut short), the message naming its file ("¡ LISTA15.DBF
// NO ADMITE ALTAS !") is shown, a key awaited, and true returned: the new record
// is refused. The selected area stays selected.
bool appends_refused(Session& s, int area);
// The retries of RECLOCK and ADDREC around any lock: `attempt` once, then while
// time is left (always, with 0 seconds) a pause and another attempt. True when
// an attempt succeeded.
bool retry_lock(Session& s, double seconds, const std::function<bool()>& attempt);
// UNLOCK: the lock of the current record of the current area.
void UNLOCK(Session& s);
// UNLOCK ALL: every lock of this workstation in every area.
void UNLOCK_ALL(Session& s);

// After a save of cover data, items or maintenance: when MMEMDOS is "-", every
// open table is committed to disk.
void commit_tables(Session& s);

// ---- Lock records of RENTEXTO (work area 2) ----

// Record 1 (kFamilyCounterRecord) holds the counter of family numbers; the
// numbering of a new family takes it with RECLOCK(0) (lock_family_counter).

// The menus that admit one workstation at a time, by their lock record.
enum class MenuLock : std::uint32_t {
  kIncomeBatch = kIncomeBatchLockRecord,  // preparation of income-tax returns in batch
  kWealthBatch = kWealthBatchLockRecord,  // preparation of wealth-tax returns in batch
  kOffice = kOfficeLockRecord,            // office utilities
};

// The message shown to a workstation refused entry (code page 850).
std::string_view menu_lock_refusal(MenuLock which);

// Entry to a one-at-a-time menu: selects area 2, goes to the lock record and
// tries once to lock it. Refused: sounds the bell (MMEMAVISO), writes the
// refusal at row 23, column 4, selects area 5, waits for a key and returns
// false. Granted: selects area 5 and returns true; the record stays locked.
bool enter_locked_menu(Session& s, MenuLock which);
// Leaving it: selects area 2, goes to the lock record, releases this
// workstation's locks on RENTEXTO, selects area 5.
void leave_locked_menu(Session& s, MenuLock which);

// The numbering of a new family: selects area 2, goes to record 1 and locks it
// with RECLOCK(0) (without limit); area 2 stays selected on that record.
void lock_family_counter(Session& s);
// The counter of family numbers as record 1 of RENTEXTO holds it (blank: 0).
long family_counter(Session& s);
// The counter set to `number` (new families are numbered after it): record 1
// locked as lock_family_counter locks it and written; the lock stays.
void set_family_counter(Session& s, long number);

// ---- Table-wide locks of file maintenance ----


// Before the maintenance options: locks the whole tables of areas 2, 3, 4 and 5,
// in this order, each with a single try (an area without an open table is
// passed over). The first refusal sounds the bell, writes msg::kOtroUsuarioEnRed at
// row 23, column 4, releases all locks (UNLOCK ALL), selects area 5, waits for
// a key and returns false: the option is not run. Granted: true, with area 5
// selected and the four tables locked until the option releases them.
bool lock_maintenance_tables(Session& s);
// That refusal alone, for a lock of the maintenance options refused later on
// (the index rebuild's): the bell, the message, UNLOCK ALL, area 5, a key.
void refuse_maintenance(Session& s);

}  // namespace app
