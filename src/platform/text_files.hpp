// Files the program writes for other programs and reads back.
//
// OutputFile: a file written whole and put in place at the end. The bytes go to a
// temporary file in the target's folder (".~NAME.<pid>.<n>"); commit() renames it
// over the target, so the old file is replaced in one step and a failed run never
// leaves half a file. Destroyed (or abandon()ed) without commit(), the temporary is
// removed and an existing file stays as it was. A writer holds its temporary
// locked (flock) from its creation to its rename; a temporary nobody holds was
// left by a writer killed before its commit, and the next OutputFile of the
// same target removes it. Bytes are written exactly as given:
// no translation, no end-of-file byte. It serves
//   - the text outputs for the viewer: lines ended by CR LF (write_line), a new
//     file each run replacing the old one;
//   - the form import streams (.REN, .PAT): raw bytes at a running column, CR LF
//     only where the caller writes them (write / put).
//
// LockedOutputFile: a text output of a fixed name in the shared folder
// (VISRENTA.TXT, COMPARA.TXT ...) that several stations may write, replaced
// whole under a lock that the station keeps while its viewer shows the file:
//   - open: the name is opened for writing, created when missing, WITHOUT
//     following a symbolic link and without truncating it; a symbolic link, a
//     folder, a device or any other non-regular file is refused (PlatformError),
//     and so is a folder that refuses the file. Nothing is changed then.
//   - try_lock(): one try at an exclusive lock on the whole file (an open-file-
//     description lock: two stations conflict also inside one process). A file
//     found no longer under the name once locked (another station replaced it
//     meanwhile) is let go, and the one under the name opened and tried;
//   - replace(bytes): under the lock, the bytes written and synced into a new
//     file beside it, ".~NAME", locked before it is renamed over the name, so
//     that the lock stays on the file the name holds; the old file is closed.
//     A station stopped before the rename leaves the old file as it was and a
//     ".~NAME" that the next replace of that name removes (only the holder of
//     the name's lock writes it);
//   - release() (or the destructor): the file closed and the lock let go.
// A write that fails leaves the file as it was, removes the new one and throws
// PlatformError.

// Circular files: text lines each ended by CR LF, then one end-of-file byte 1A.
// Reading takes the whole file, drops one trailing 1A and splits at CR LF or LF.
//
// Paths are real paths (map logical ones with Drive::real_path first); names are
// looked up without regard to case, so an existing "visrenta.txt" is replaced
// rather than joined by "VISRENTA.TXT". Errors throw PlatformError naming the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class OutputFile {
 public:
  // Creates the temporary beside `path`. Throws PlatformError when the folder does
  // not exist or refuses the file; nothing is created then.
  explicit OutputFile(const std::string& path);
  ~OutputFile();  // abandons an uncommitted file
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);       // the bytes as they are
  void put(char byte) { write(std::string_view(&byte, 1)); }
  void write_line(std::string_view line);  // line + CR LF

  // Writes out the buffer, syncs and renames over the target. Throws
  // PlatformError on a failed write (the temporary is then removed and the old
  // file kept). After it (or after an error) the object is closed.
  void commit();
  // Removes the temporary; an existing target is untouched. Never throws.
  void abandon() noexcept;

  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }  // the target (as resolved)
  std::uint64_t size() const { return written_ + buffer_.size(); }

 private:
  void flush();
  std::string path_;
  std::string temp_;
  std::string buffer_;
  std::uint64_t written_ = 0;
  int fd_ = -1;
};

class LockedOutputFile {
 public:
  // Opens (or creates) `path` as described above. Throws PlatformError.
  explicit LockedOutputFile(const std::string& path);
  ~LockedOutputFile();  // release()
  LockedOutputFile(LockedOutputFile&& other) noexcept;
  LockedOutputFile& operator=(LockedOutputFile&& other) noexcept;
  LockedOutputFile(const LockedOutputFile&) = delete;
  LockedOutputFile& operator=(const LockedOutputFile&) = delete;

  // One try at the exclusive lock on the file the name holds; true when this
  // object holds it (also when it already did). Throws PlatformError on a
  // failure other than a conflict.
  bool try_lock();
  bool locked() const { return locked_; }
  // Puts a file of `bytes`, synced, in the name's place, the lock kept on it.
  // The lock must be held (PlatformError otherwise, and on a failed write).
  void replace(std::string_view bytes);
  // Closes the file, letting the lock go. Never throws.
  void release() noexcept;

  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }  // as resolved

 private:
  // Opens the name as the constructor describes.
  void open_named();
  std::string path_;
  int fd_ = -1;
  bool locked_ = false;
};

// The lines of a text: one trailing 1A dropped, split at CR LF or LF. A last line
// without a line end counts; a text ending in a line end has no empty last line.
// A CR not followed by LF stays in its line.
std::vector<std::string> split_text_lines(std::string_view bytes);

// The bytes of a circular file: each line + CR LF, then 1A.
std::string circular_bytes(const std::vector<std::string>& lines);

// The lines of the circular file at `path`; nullopt when there is no such file.
// Throws PlatformError when the file exists but cannot be read.
std::optional<std::vector<std::string>> read_circular_file(const std::string& path);

// Writes (replacing) the circular file at `path`. A line holding CR or LF throws
// PlatformError and nothing is written.
void write_circular_file(const std::string& path, const std::vector<std::string>& lines);

}  // namespace plat
