// The settings: the program-wide variables whose names begin with `MMEM`, kept
// in the settings file RENMEMOR.MEM of the data directory (a memory-variable
// file, docs/formats/mem.md) and shared by every workstation of that directory.
//
// Life of the settings in a run:
//   1. defaults (set_setting_defaults, done by the Session's constructor);
//   2. restore_settings at start-up: RENMEMOR.RES becomes RENMEMOR.MEM when the
//      .MEM is missing, the file is read and its `MMEM*` values are laid over the
//      defaults (an additive restore), then the forced values are applied,
//      MLONG / MCURSOR take their copies and the way the data folder's tables and
//      indexes are read is put in force from MMEMMAPEO (map_policy_of);
//   3. save_settings at each save point: under the file's lock, the file is read
//      again and only the settings this workstation changed are replaced in it
//      (docs/formats/mem.md, "Saving from several workstations").
// An end by Alt+C or a signal saves nothing: nothing here writes on its own.
//
// Errors: restore_settings and save_settings throw SettingsError. Its what() is
// the program's message naming the file at fault, in code page 850 for row 23
// ("¡ FALTA EL FICHERO RENMEMOR.MEM !"); detail() says in plain English (ASCII)
// what is wrong, for the terminal or a log. The start-up shows them and ends
// with exit code 1. When it is thrown nothing has been written and the
// Session's settings are as they were.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/shell/session.hpp"
#include "xbase/mem/mem_vars.hpp"
#include "xbase/sys/mapped_window.hpp"

namespace app {

class SettingsError : public std::runtime_error {
 public:
  SettingsError(const std::string& message, std::string detail)
      : std::runtime_error(message), detail_(std::move(detail)) {}
  const std::string& detail() const { return detail_; }

 private:
  std::string detail_;
};

inline constexpr const char* kSettingsFile = "RENMEMOR.MEM";
inline constexpr const char* kSettingsTemplate = "RENMEMOR.RES";

// The import text files of other office programs; any of them present turns
// MMEMIMPOR on.
inline constexpr const char* kImportFiles[] = {"EMPDN15.TXT", "EMPDS15.TXT", "EMPEM15.TXT",
                                               "AGREM15.TXT"};

// One setting: its name and the Session member that holds it.
struct SettingSlot {
  using Member =
      std::variant<std::string Session::*, xb::Decimal Session::*, xb::Date Session::*>;
  const char* name;
  Member member;
  // No default: the settings file must provide it (a forced setting never needs to).
  bool required;
};

// Every setting the program knows, in the order a new settings file lists them.
const std::vector<SettingSlot>& setting_table();
// nullptr when `name` is not a known setting (upper case expected).
const SettingSlot* find_setting(std::string_view name);

// The value of a known setting, and its assignment (SettingsError when the type
// of `value` is not the setting's).
xb::MemValue get_setting(const Session& s, const SettingSlot& slot);
void set_setting(Session& s, const SettingSlot& slot, const xb::MemValue& value);

// The defaults given before the restore (settings without one keep their value).
void set_setting_defaults(Session& s);
// The forced values applied after every restore: the eleven page lists,
// MMEMDIRANT "RENTA14", MMEMCOLOR "-" when the console has no colour, and
// MMEMIMPOR "+" when an import text file exists in the data directory, else "-".
void apply_forced_settings(Session& s);
bool import_files_present(const Session& s);

// The reading of the data folder's tables and indexes that the setting MMEMMAPEO
// asks for: "S" always through mappings, "N" never (read calls only), anything
// else ("A", blank, an unknown letter) automatic. Lower case is accepted.
xb::sys::MapPolicy map_policy_of(const std::string& setting);

// Start-up restore (see above). Throws SettingsError when neither RENMEMOR.MEM
// nor RENMEMOR.RES exists, when the file is damaged (cut records, bad lengths,
// names or types, a known setting stored with another type), or when it lacks a
// setting that has no default. `MMEM*` names the program does not know are kept
// and saved again; variables of other names in the file are ignored. Once the
// file is read, sets the runtime's map policy (xb::sys::set_map_policy) for the
// tables and indexes opened from then on; a refused restore leaves it as it was.
void restore_settings(Session& s);

// Saves the settings to RENMEMOR.MEM:
//   - takes the exclusive lock of the file, retrying every half second (the
//     same pause as the record locks; a key typed meanwhile is consumed);
//   - reads the file again and replaces in it only the settings whose value
//     differs from the one this workstation last read or wrote, plus MMEMABANDO;
//   - MMEMNUMERO and MMEMFECHA come together from whichever of the file and the
//     Session holds the higher invoice number (the Session takes them when the
//     file's is higher);
//   - writes the whole file anew through a temporary file renamed over it; when
//     the folder refuses that (a temporary file or the rename refused as not
//     permitted or read-only) while the file itself can be written, the file is
//     rewritten in place under its lock and flushed to disk.
// Throws SettingsError when the file on disk is damaged (it is left as it is)
// or cannot be locked, read or written (a failed rewrite in place puts the old
// bytes back).
void save_settings(Session& s);

// What a station ended during a save of the settings left beside the file:
// the temporary copies ("RENMEMOR.MEM.tmp" + process number + "-" + counter)
// are removed, at the start, while no station saves: the file's lock is tried
// once, and when another station holds it they are left for a later start.
// Nothing fails.
void remove_unfinished_saves(const Session& s);

// The invoice counter as the settings file holds it: the number of the last
// invoice issued and its date (0 and the empty date when the file has none).
struct InvoiceCounter {
  xb::Decimal number;
  xb::Date date;
};

// The invoice counter of the settings file as it is now (read under the file's
// lock, which is let go at once); 0 and the empty date when there is no file.
// Throws SettingsError as save_settings does.
InvoiceCounter read_invoice_counter(Session& s);

// The settings file kept locked across several steps, so that no other station
// saves in between: the invoice numbering reads the file's counter, gives its
// numbers and saves the new counter before any other station can give one.
//   HeldSettings held(s);                  // waits for the lock like save_settings
//   if (held.counter().number >= mine) ... // the file's counter, read under the lock
//   held.save();                           // save_settings under this lock, which then goes
// Destroying it without save() lets the lock go and writes nothing. A save
// replaces the file, so a held lock serves one save only (counter() and save()
// afterwards throw std::logic_error). Never call save_settings while holding
// one: it would wait for this station's own lock.
class HeldSettings {
 public:
  explicit HeldSettings(Session& s);
  ~HeldSettings();
  HeldSettings(const HeldSettings&) = delete;
  HeldSettings& operator=(const HeldSettings&) = delete;

  InvoiceCounter counter() const;
  void save();
  // The invoice counter moved to `number` of `date` and saved (save()); a save
  // refused leaves the Session's counter as it was before the error passes on.
  void save_counter(const xb::Decimal& number, const xb::Date& date);

 private:
  struct Held;
  Session* s_;
  std::unique_ptr<Held> held_;
};

// The settings of `s` as memory variables: the known ones in table order, then
// the unknown ones kept from the file.
xb::MemVars settings_vars(const Session& s);

}  // namespace app
