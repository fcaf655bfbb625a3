// The mark of a chain of renames under way in the data folder: a small file
// (one line of text ended by CR LF) written, flushed to disk with the folder's
// entry and locked before the first rename, and erased once the last one is
// made. A station switched off between two renames leaves the mark; the next
// start that finds it, unheld, finishes the chain from what the folder holds.
//
// Two chains use it: the installation of the tables at the start
// (tables.hpp, INSTALA.PEN) and the year transfer of file maintenance
// (transfer_mark.hpp, TRASPASO.PEN).
//
// A mark that does not read whole was being written when its station was
// killed, before any rename: the finder erases it and reports none. A mark
// whose lock another station holds belongs to a chain under way there.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app {

class PendingMark {
 public:
  // The mark `name` of `dir` holding `line`, on disk with the folder's entry,
  // and locked. Throws std::system_error when the folder refuses it; no mark is
  // left then.
  static PendingMark write(const std::filesystem::path& dir, std::string_view name, std::string_view line);

  // The mark `name` of `dir` as a killed station left it: `mark` locked, its
  // line read whole and accepted by `valid`; none when there is no mark, when
  // another station holds it (`held`) or when it does not read whole (it is
  // erased then).
  struct Found;
  static Found left_by_killed_station(const std::filesystem::path& dir, std::string_view name,
                                      const std::function<bool(std::string_view line)>& valid);

  PendingMark(PendingMark&& other) noexcept;
  PendingMark& operator=(PendingMark&& other) noexcept;
  PendingMark(const PendingMark&) = delete;
  PendingMark& operator=(const PendingMark&) = delete;
  // Lets go of the lock; the mark stays unless it was erased.
  ~PendingMark();

  // The mark's line, without its CR LF.
  const std::string& line() const { return line_; }

  // The chain complete: the mark erased, and the lock let go.
  void erase() noexcept;

 private:
  PendingMark(std::string path, int fd, std::string line) : path_(std::move(path)), fd_(fd), line_(std::move(line)) {}
  std::string path_;
  int fd_ = -1;
  std::string line_;
};

struct PendingMark::Found {
  std::optional<PendingMark> mark;
  bool held = false;
};

}  // namespace app
