// The settings' name table and their restore and save: the file read into the
// Session's members with each value's type checked, and a save that locks the
// file, reads it again, replaces only what this station changed (keeping the
// higher invoice counter) and renames a new file over it.
#include "app/shell/settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/shell/locks.hpp"
#include "app/shell/messages.hpp"
#include "xbase/dbf/dbf_error.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/mem/mem_file.hpp"
#include "xbase/sys/file_ops.hpp"

namespace app {

namespace {

const std::vector<SettingSlot>& table() {
  static const std::vector<SettingSlot> kTable = {
      {"MMEMIMPWIN", &Session::MMEMIMPWIN, false},
      {"MMEMDIRWIN", &Session::MMEMDIRWIN, false},
      {"MMEMIMPRE", &Session::MMEMIMPRE, false},
      {"MMEMPAGINA", &Session::MMEMPAGINA, true},
      {"MMEMAVISO", &Session::MMEMAVISO, true},
      {"MMEMCONFIR", &Session::MMEMCONFIR, true},
      {"MMEMCURSOR", &Session::MMEMCURSOR, true},
      {"MMEMCOLOR", &Session::MMEMCOLOR, false},
      {"MMEMFACTUR", &Session::MMEMFACTUR, false},
      {"MMEMREFER", &Session::MMEMREFER, false},
      {"MMEMSOLO1", &Session::MMEMSOLO1, false},
      {"MMEMCOPIA", &Session::MMEMCOPIA, false},
      {"MMEMLENGU", &Session::MMEMLENGU, false},
      {"MMEMDOS", &Session::MMEMDOS, false},
      {"MMEMHACI", &Session::MMEMHACI, false},
      {"MMEMNIFSOF", &Session::MMEMNIFSOF, false},
      {"MMEMMAPEO", &Session::MMEMMAPEO, false},
      {"MMEMDISTRI", &Session::MMEMDISTRI, true},
      {"MMEMDIRANT", &Session::MMEMDIRANT, false},  // forced
      {"MMEMIMPOR", &Session::MMEMIMPOR, false},    // forced
      {"MMEMABANDO", &Session::MMEMABANDO, false},
      {"MMEMLINEA1", &Session::MMEMLINEA1, true},
      {"MMEMLINEA2", &Session::MMEMLINEA2, true},
      {"MMEMLINEA3", &Session::MMEMLINEA3, true},
      {"MMEMLINEA4", &Session::MMEMLINEA4, true},
      {"MMEMLINEA5", &Session::MMEMLINEA5, true},
      {"MMEMLINEA6", &Session::MMEMLINEA6, true},
      {"MMEMLUGAR", &Session::MMEMLUGAR, true},
      {"MMEMCABFAC", &Session::MMEMCABFAC, true},
      {"MMEMCABE", &Session::MMEMCABE, true},
      {"MMEMIVA", &Session::MMEMIVA, true},
      {"MMEMRET", &Session::MMEMRET, true},
      {"MMEMNUMERO", &Session::MMEMNUMERO, true},
      {"MMEMFECHA", &Session::MMEMFECHA, true},
      // Page lists of the prepared returns: forced.
      {"MMEM1BLO1", &Session::MMEM1BLO1, false},
      {"MMEM2BLO1", &Session::MMEM2BLO1, false},
      {"MMEM2BLO2", &Session::MMEM2BLO2, false},
      {"MMEM3BLO1", &Session::MMEM3BLO1, false},
      {"MMEM3BLO2", &Session::MMEM3BLO2, false},
      {"MMEMSIM", &Session::MMEMSIM, false},
      {"MMEMSIMPEG", &Session::MMEMSIMPEG, false},
      {"MMEM1PAT1", &Session::MMEM1PAT1, false},
      {"MMEM2PAT1", &Session::MMEM2PAT1, false},
      {"MMEM2PAT2", &Session::MMEM2PAT2, false},
      {"MMEM3PAT1", &Session::MMEM3PAT1, false},
  };
  return kTable;
}

// The pages of each kind of prepared return (2-character codes).
struct PageList {
  std::string Session::*member;
  const char* pages;
};
constexpr PageList kPageLists[] = {
    {&Session::MMEM1BLO1, "1 2 3 4 5 6 7 8 9 1011121314D S "},
    {&Session::MMEM2BLO1, "1 2 3 4 5 6 7 8 9 1011121314D "},
    {&Session::MMEM2BLO2, "S "},
    {&Session::MMEM3BLO1, "D 1 2 3 4 5 6 7 8 9 1011121314151617"},
    {&Session::MMEM3BLO2, ""},
    {&Session::MMEMSIM, "1 2 3 4 5 6 D "},
    {&Session::MMEMSIMPEG, "1 2 3 4 5 6 D S "},
    {&Session::MMEM1PAT1, "1 2 3 4 5 6 7 8 9 10D "},
    {&Session::MMEM2PAT1, "1 2 3 4 5 6 7 8 9 10D "},
    {&Session::MMEM2PAT2, "D "},
    {&Session::MMEM3PAT1, "1 2 3 4 5 6 7 8 9 10D "},
};

constexpr const char* kLastYearFolder = "RENTA14";

const char* type_word(char type) {
  switch (type) {
    case 'C': return "a text";
    case 'N': return "a number";
    case 'D': return "a date";
    default: return "a logical";
  }
}

char slot_type(const SettingSlot& slot) {
  return std::visit(
      [](auto member) -> char {
        using T = std::remove_reference_t<decltype(std::declval<Session&>().*member)>;
        if constexpr (std::is_same_v<T, std::string>) return 'C';
        else if constexpr (std::is_same_v<T, xb::Decimal>) return 'N';
        else return 'D';
      },
      slot.member);
}

// Messages (code page 850, row 23): messages.hpp.
std::string missing_file_message(const std::string& name) { return msg::missing_file(name); }
std::string damaged_file_message(const std::string& name) { return msg::damaged_settings(name); }
std::string unsaved_file_message(const std::string& name) { return msg::cannot_save(name); }

// The settings of a file, checked: the known ones with their own types, every
// setting without a default present. Throws SettingsError naming `name`.
xb::MemVars read_settings_file(const std::string& path, const std::string& name) {
  xb::MemVars loaded;
  try {
    loaded = xb::read_mem_file(path, "MMEM");
  } catch (const xb::MemError& e) {
    throw SettingsError(damaged_file_message(name), name + ": " + e.what());
  }
  for (const xb::MemVar& var : loaded) {
    const SettingSlot* slot = find_setting(var.name);
    if (slot == nullptr) continue;
    const char want = slot_type(*slot);
    const char got = xb::mem_type(var.value);
    if (want != got)
      throw SettingsError(damaged_file_message(name), name + ": the setting " + var.name + " is " +
                                                          type_word(got) + ", " + type_word(want) +
                                                          " was expected");
  }
  for (const SettingSlot& slot : table()) {
    if (slot.required && loaded.find(slot.name) == nullptr)
      throw SettingsError(msg::missing_setting(slot.name, name),
                          name + ": the setting " + slot.name + " is missing and has no default");
  }
  return loaded;
}

// The known settings of `s` (table order).
xb::MemVars known_settings(const Session& s) {
  xb::MemVars vars;
  for (const SettingSlot& slot : table()) vars.set(slot.name, get_setting(s, slot));
  return vars;
}

std::string errno_text(int err) { return std::strerror(err); }

// The exclusive lock of the settings file while a save runs: an
// open-file-description write lock on the whole file. A save replaces the file
// by renaming a new one over it, so a lock granted on a file that is no longer
// the one under the name is dropped and taken again on the current one.
class SettingsFileLock {
 public:
  SettingsFileLock(Session& s, const std::string& path, const std::string& name) {
    const xb::sys::FileOps& ops = xb::sys::file_ops();
    for (;;) {
      created_ = false;
      fd_ = ops.open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
      if (fd_ < 0 && errno == ENOENT) {
        fd_ = ops.open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created_ = fd_ >= 0;
        if (fd_ < 0 && errno == EEXIST) continue;  // another station made it meanwhile
      }
      if (fd_ < 0)
        throw SettingsError(unsaved_file_message(name),
                            name + ": cannot open it to lock: " + errno_text(errno));
      while (!try_lock()) lock_pause(s);
      if (named_file(path, name)) return;
      // The name now leads to a newer file: lock that one.
      ops.close(fd_);
      fd_ = -1;
    }
  }
  // One try on the file as it is (none is made): held() says whether it was
  // locked. Nothing fails.
  struct OneTry {};
  SettingsFileLock(const std::string& path, OneTry) {
    fd_ = xb::sys::file_ops().open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd_ < 0) return;
    try {
      if (try_lock() && named_file(path, kSettingsFile)) return;
    } catch (const SettingsError&) {  // NOLINT(bugprone-empty-catch): not held, which held() tells
    }
    if (fd_ >= 0) xb::sys::file_ops().close(fd_);
    fd_ = -1;
  }
  bool held() const { return fd_ >= 0; }
  ~SettingsFileLock() {
    if (fd_ >= 0) xb::sys::file_ops().close(fd_);  // closing drops the lock
  }
  SettingsFileLock(const SettingsFileLock&) = delete;
  SettingsFileLock& operator=(const SettingsFileLock&) = delete;

  // The file did not exist and was made empty to be locked.
  bool created() const { return created_; }
  // The locked file, open for reading and writing.
  int fd() const { return fd_; }

 private:
  bool try_lock() {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // the whole file, however long
    fl.l_pid = 0;
    for (;;) {
      if (xb::sys::file_ops().lock(fd_, F_OFD_SETLK, &fl) == 0) return true;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EACCES) return false;
      const int err = errno;
      xb::sys::file_ops().close(fd_);
      fd_ = -1;
      throw SettingsError(msg::cannot_lock("RENMEMOR.MEM"),
                          std::string("RENMEMOR.MEM: cannot lock: ") + errno_text(err));
    }
  }

  // Whether the file locked is still the one under the name.
  bool named_file(const std::string& path, const std::string& name) const {
    const xb::sys::FileOps& ops = xb::sys::file_ops();
    struct stat held {}, named {};
    if (ops.fstat(fd_, &held) != 0)
      throw SettingsError(unsaved_file_message(name), name + ": cannot stat: " + errno_text(errno));
    return ops.stat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev;
  }

  int fd_ = -1;
  bool created_ = false;
};

// A folder that refuses new files or renames (read-only for this user, or its
// file system) while the settings file itself can be written.
bool folder_refused(const xb::MemError& e) {
  const int err = e.sys_error();
  return err == EACCES || err == EROFS || err == EPERM;
}

// The whole content of the open file `fd`; "" with `failed` set when it cannot be read.
std::string read_whole(int fd, std::string& failed) {
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  std::string bytes;
  char buf[8192];
  for (;;) {
    const ssize_t n = ops.pread(fd, buf, sizeof buf, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed = "cannot read: " + errno_text(errno);
      return "";
    }
    if (n == 0) return bytes;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
}

// Puts `bytes` in the open file `fd`: from the start, the length cut to them,
// flushed to disk. Returns "" or what failed, in the system's words.
std::string put_whole(int fd, const std::string& bytes) {
  const xb::sys::FileOps& ops = xb::sys::file_ops();
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ops.pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "cannot write: " + errno_text(n == 0 ? EIO : errno);
    done += static_cast<std::size_t>(n);
  }
  while (ops.ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
    if (errno != EINTR) return "cannot set its length: " + errno_text(errno);
  if (ops.fsync(fd) != 0) return "cannot flush to disk: " + errno_text(errno);
  return "";
}

// Rewrites the locked settings file in place. Not atomic as the rename is (a
// crash in the middle leaves part of each), so only used when the folder refuses
// the rename. When the rewrite fails, the old bytes are put back (as far as the
// system lets). Returns "" or what failed.
std::string rewrite_in_place(int fd, const std::string& bytes) {
  std::string failed;
  const std::string old = read_whole(fd, failed);
  if (!failed.empty()) return failed;
  failed = put_whole(fd, bytes);
  if (!failed.empty()) (void)put_whole(fd, old);
  return failed;
}

}  // namespace

const std::vector<SettingSlot>& setting_table() { return table(); }

const SettingSlot* find_setting(std::string_view name) {
  for (const SettingSlot& slot : table())
    if (name == slot.name) return &slot;
  return nullptr;
}

xb::MemValue get_setting(const Session& s, const SettingSlot& slot) {
  return std::visit([&s](auto member) -> xb::MemValue { return s.*member; }, slot.member);
}

void set_setting(Session& s, const SettingSlot& slot, const xb::MemValue& value) {
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(s.*member)>;
        const T* v = std::get_if<T>(&value);
        if (v == nullptr)
          throw SettingsError(msg::invalid_setting(slot.name),
                              std::string("the setting ") + slot.name + " is " +
                                  type_word(xb::mem_type(value)) + ", " +
                                  type_word(slot_type(slot)) + " was expected");
        s.*member = *v;
      },
      slot.member);
}

void set_setting_defaults(Session& s) {
  s.MMEMIMPWIN = "+";
  std::string viewer = "C:\\WINDOWS\\NOTEPAD";
  viewer.resize(39, ' ');
  s.MMEMDIRWIN = viewer;
  s.MMEMIMPRE = "+";
  s.MMEMCOLOR = "-";
  s.MMEMFACTUR = "-";
  s.MMEMREFER = "+";
  s.MMEMSOLO1 = "-";
  s.MMEMCOPIA = "-";
  s.MMEMLENGU = "E";
  s.MMEMDOS = "+";
  s.MMEMHACI = " ";
  s.MMEMNIFSOF = std::string(9, ' ');
  s.MMEMMAPEO = "A";
  s.MMEMABANDO = "+";
}

bool import_files_present(const Session& s) {
  for (const char* name : kImportFiles)
    if (xb::file_exists((s.dir / name).string())) return true;
  return false;
}

xb::sys::MapPolicy map_policy_of(const std::string& setting) {
  if (setting == "S" || setting == "s") return xb::sys::MapPolicy::always;
  if (setting == "N" || setting == "n") return xb::sys::MapPolicy::never;
  return xb::sys::MapPolicy::automatic;
}

void apply_forced_settings(Session& s) {
  for (const PageList& list : kPageLists) s.*list.member = list.pages;
  s.MMEMDIRANT = kLastYearFolder;
  if (!s.console.backend().has_colors()) s.MMEMCOLOR = "-";
  s.MMEMIMPOR = import_files_present(s) ? "+" : "-";
}

void restore_settings(Session& s) {
  const std::string mem = xb::resolve_path((s.dir / kSettingsFile).string());
  const std::string res = xb::resolve_path((s.dir / kSettingsTemplate).string());
  const bool from_template = !xb::file_exists(mem);
  if (from_template && !xb::file_exists(res))
    throw SettingsError(missing_file_message(kSettingsFile),
                        std::string("neither ") + kSettingsFile + " nor " + kSettingsTemplate +
                            " exists in " + s.dir.string());

  // Everything is checked before anything changes, on disk or in the Session.
  const xb::MemVars loaded = read_settings_file(from_template ? res : mem,
                                                from_template ? kSettingsTemplate : kSettingsFile);
  if (from_template) {
    try {
      xb::rename_file(res, mem);
    } catch (const xb::DbfError& e) {
      throw SettingsError(unsaved_file_message(kSettingsFile),
                          std::string("cannot rename ") + kSettingsTemplate + " to " +
                              kSettingsFile + ": " + e.what());
    }
  }

  set_setting_defaults(s);
  s.settings_unknown = xb::MemVars();
  s.settings_as_read = xb::MemVars();
  for (const xb::MemVar& var : loaded) {
    if (const SettingSlot* slot = find_setting(var.name)) {
      set_setting(s, *slot, var.value);
      s.settings_as_read.set(var.name, var.value);
    } else {
      s.settings_unknown.set(var.name, var.value);
    }
  }
  apply_forced_settings(s);
  s.MLONG = s.MMEMPAGINA;
  s.MCURSOR = s.MMEMCURSOR;
  // Before the start opens any table: each open takes the policy then in force.
  xb::sys::set_map_policy(map_policy_of(s.MMEMMAPEO));
}

xb::MemVars settings_vars(const Session& s) {
  xb::MemVars vars = known_settings(s);
  for (const xb::MemVar& var : s.settings_unknown) vars.set(var.name, var.value);
  return vars;
}

namespace {

// The file's settings read under `lock` (empty when the lock made the file).
xb::MemVars read_locked(const SettingsFileLock& lock, const std::string& path, const std::string& name) {
  if (lock.created()) return {};
  try {
    return xb::read_mem_file(path, "MMEM");
  } catch (const xb::MemError& e) {
    throw SettingsError(damaged_file_message(name), name + ": " + e.what());
  }
}

// The save itself, the file locked by `lock` (save_settings, above in the header).
void save_under(Session& s, SettingsFileLock& lock, const std::string& path) {
  const std::string name = kSettingsFile;
  const xb::MemVars file = read_locked(lock, path, name);

  // The invoice counter and its date travel together, from whichever side has
  // issued more invoices.
  if (const xb::Decimal* number = file.number("MMEMNUMERO"); number && *number > s.MMEMNUMERO) {
    s.MMEMNUMERO = *number;
    if (const xb::Date* date = file.date("MMEMFECHA")) s.MMEMFECHA = *date;
  }

  xb::MemVars out = file;
  for (const SettingSlot& slot : table()) {
    const std::string_view n = slot.name;
    const xb::MemValue value = get_setting(s, slot);
    const xb::MemValue* as_read = s.settings_as_read.find(n);
    const bool changed = as_read == nullptr || !(*as_read == value);
    const bool counter = n == "MMEMNUMERO" || n == "MMEMFECHA";
    if (changed || counter || n == "MMEMABANDO" || out.find(n) == nullptr) out.set(n, value);
  }
  for (const xb::MemVar& var : s.settings_unknown)
    if (out.find(var.name) == nullptr) out.set(var.name, var.value);

  try {
    xb::write_mem_file(path, out);
  } catch (const xb::MemError& e) {
    std::string detail = name + ": " + e.what();
    if (folder_refused(e)) {
      // The folder is read-only; the file, opened for writing to lock it, is not.
      const std::string failed = rewrite_in_place(lock.fd(), xb::encode_mem(out));
      if (failed.empty()) {
        s.settings_as_read = known_settings(s);
        return;
      }
      detail += "; rewriting it in place: " + failed;
    }
    if (lock.created()) xb::sys::file_ops().unlink(path.c_str());
    throw SettingsError(unsaved_file_message(name), detail);
  }
  // From now on only what changes after this save counts as this station's.
  s.settings_as_read = known_settings(s);
}

void check_storable(const Session& s) {
  try {
    (void)xb::encode_mem(settings_vars(s));  // refuse what cannot be stored before locking
  } catch (const xb::MemError& e) {
    throw SettingsError(unsaved_file_message(kSettingsFile), std::string(kSettingsFile) + ": " + e.what());
  }
}

std::string settings_path(const Session& s) { return xb::resolve_path((s.dir / kSettingsFile).string()); }

InvoiceCounter counter_of(const xb::MemVars& file) {
  InvoiceCounter c;
  if (const xb::Decimal* number = file.number("MMEMNUMERO")) c.number = *number;
  if (const xb::Date* date = file.date("MMEMFECHA")) c.date = *date;
  return c;
}

}  // namespace

void save_settings(Session& s) {
  check_storable(s);
  const std::string path = settings_path(s);
  SettingsFileLock lock(s, path, kSettingsFile);
  save_under(s, lock, path);
}

struct HeldSettings::Held {
  Held(Session& s, const std::string& p) : path(p), lock(s, p, kSettingsFile) {}
  std::string path;
  SettingsFileLock lock;
};

HeldSettings::HeldSettings(Session& s) : s_(&s), held_(std::make_unique<Held>(s, settings_path(s))) {}

HeldSettings::~HeldSettings() = default;

InvoiceCounter HeldSettings::counter() const {
  if (!held_) throw std::logic_error("HeldSettings::counter after save");
  return counter_of(read_locked(held_->lock, held_->path, kSettingsFile));
}

void HeldSettings::save() {
  if (!held_) throw std::logic_error("HeldSettings::save twice");
  check_storable(*s_);
  save_under(*s_, held_->lock, held_->path);
  held_.reset();
}

void HeldSettings::save_counter(const xb::Decimal& number, const xb::Date& date) {
  const xb::Decimal counter = s_->MMEMNUMERO;
  const xb::Date counter_date = s_->MMEMFECHA;
  s_->MMEMNUMERO = number;
  s_->MMEMFECHA = date;
  try {
    save();
  } catch (const SettingsError&) {
    s_->MMEMNUMERO = counter;
    s_->MMEMFECHA = counter_date;
    throw;
  }
}

void remove_unfinished_saves(const Session& s) {
  const std::string path = settings_path(s);
  const SettingsFileLock lock(path, SettingsFileLock::OneTry{});
  if (!lock.held()) return;
  const std::filesystem::path file(path);
  std::error_code failed;
  std::filesystem::directory_iterator entry(file.parent_path(), failed);
  for (; !failed && entry != std::filesystem::directory_iterator(); entry.increment(failed)) {
    if (xb::unfinished_mem_write(entry->path().filename().string(), file.filename().string()) &&
        entry->is_regular_file(failed))
      xb::sys::file_ops().unlink(entry->path().c_str());
  }
}

InvoiceCounter read_invoice_counter(Session& s) {
  const std::string path = settings_path(s);
  if (!xb::file_exists(path)) return {};
  SettingsFileLock lock(s, path, kSettingsFile);
  return counter_of(read_locked(lock, path, kSettingsFile));
}

}  // namespace app
