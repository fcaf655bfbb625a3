// The mark of a piece of work under way in the data folder that must not be
// left half done: a small file of lines of text (each ended by CR LF) that
// says what the work is, in the folder while a station does it, and erased
// once it is done. A station switched off in the middle leaves the mark; the
// next station that finds it, unheld, finishes the work from what the mark
// and the folder say.
//
// Three kinds of work use it: the installation of the tables at the start
// (tables.hpp, INSTALA.PEN), the year transfer of file maintenance
// (transfer_mark.hpp, TRASPASO.PEN) and an invoice whose lines take a new
// number at the invoice entry (invoice_mark.hpp, FACfffm.PEN); the lists of
// prepared files mark the earlier files a run erases the same way.
//
// A mark comes into the folder whole and held in one step: it is written under
// a temporary name of its own (xb::create_temporary), locked, flushed to disk,
// and then linked under its name, which a link refuses while the name exists;
// the folder's entry is flushed after it. Its writer holds it locked while it
// lives. So a station never meets a mark half written, nor one that nobody
// holds while its writer lives: a mark it can lock is one a station switched
// off left. A station empties or erases only a mark it holds, and only while
// the name still holds the file it locked.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace app {

class PendingMark {
 public:
  // What a write does when the name already holds a mark.
  enum class Existing {
    refuse,          // the write is refused (MarkTaken): whoever finds the mark finishes it
    replace_unheld,  // a mark no station holds is replaced in one step; a held one refuses
  };

  // The write refused because the name holds a mark: one another station
  // holds (held()), or one left by a station switched off (Existing::refuse).
  class Taken : public std::system_error {
   public:
    Taken(bool held, const std::string& path)
        : std::system_error(std::make_error_code(std::errc::file_exists),
                            (held ? "held at another station: " : "left by a station switched off: ") + path),
          held_(held) {}
    bool held() const { return held_; }

   private:
    bool held_;
  };

  // The mark `name` of `dir` holding `lines`, brought into the folder whole,
  // on disk with the folder's entry, and locked. Throws Taken as above, or
  // std::system_error when the folder refuses it; no mark of this station is
  // left then, and a mark of another station is left untouched.
  static PendingMark write(const std::filesystem::path& dir, std::string_view name,
                           std::span<const std::string> lines, Existing existing = Existing::refuse);
  static PendingMark write(const std::filesystem::path& dir, std::string_view name, std::string_view line,
                           Existing existing = Existing::refuse);

  // The mark `name` of `dir` as a killed station left it: `mark` locked, its
  // lines read whole and accepted by `valid`. None when there is no mark, when
  // another station holds it (`held`), when it cannot be looked at (`error`,
  // the errno of the open, lock or read that failed) or when it does not read
  // as a mark (it is erased then: only something else can have written it).
  // The temporaries of the mark's writers switched off before their link are
  // removed first.
  struct Found;
  static Found left_by_killed_station(const std::filesystem::path& dir, std::string_view name,
                                      const std::function<bool(std::span<const std::string> lines)>& valid);

  PendingMark(PendingMark&& other) noexcept;
  PendingMark& operator=(PendingMark&& other) noexcept;
  PendingMark(const PendingMark&) = delete;
  PendingMark& operator=(const PendingMark&) = delete;
  // Lets go of the lock; the mark stays unless it was erased.
  ~PendingMark();

  // The mark's lines, without their CR LF; line() is the first.
  const std::vector<std::string>& lines() const { return lines_; }
  const std::string& line() const { return lines_.front(); }

  // The mark made to hold `lines` instead, in one step and held throughout
  // (written whole under a name of its own, locked, renamed over the mark),
  // on disk with the folder's entry: work that goes on in a new phase. Throws
  // std::system_error when the folder refuses it: the mark holds its old
  // lines then, or the new ones when only the folder's flush failed.
  void rewrite(std::span<const std::string> lines);

  // The work is done and its renames and erasures are on disk: the folder is
  // flushed, then the mark erased and the lock let go of. Throws
  // std::system_error when the folder cannot be flushed or the mark cannot be
  // erased: the mark stays (held until this object ends) for the next station
  // to finish the work again, which must then leave what was done after it as
  // it finds it. The caller tells the failure.
  void complete();
  // The mark erased without flushing the folder first (nothing was renamed
  // or erased under it), and the lock let go.
  void erase() noexcept;

 private:
  PendingMark(std::string dir, std::string path, int fd, std::vector<std::string> lines)
      : dir_(std::move(dir)), path_(std::move(path)), fd_(fd), lines_(std::move(lines)) {}
  std::string dir_;
  std::string path_;
  int fd_ = -1;
  std::vector<std::string> lines_;
};

struct PendingMark::Found {
  std::optional<PendingMark> mark;
  bool held = false;
  int error = 0;
};

}  // namespace app
