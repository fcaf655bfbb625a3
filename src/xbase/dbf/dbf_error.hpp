// The one error type of the table module.
//
// Error style of `xb::dbf`: every failure (a missing or corrupt file, an I/O error,
// a bad argument, a write without the lock it needs, a number too wide for its
// field) throws `DbfError`, whose code() says which kind it is and whose what() is
// a message the program can show. Outcomes that are not errors come back as return
// values: a lock or an append refused because another station holds the lock is
// `false` / `std::nullopt`; erasing or renaming a file that is not there is `false`.
// A thrown error never leaves anything half written by the operation that threw,
// except where the function says so.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace xb {

enum class DbfErrc {
  not_found,     // the file does not exist
  refused,       // the open was refused: another station has the table open (exclusively)
  corrupt,       // the file is not a valid table; nothing was written
  io,            // the system refused a read, write, lock or other file operation
  bad_argument,  // a field number or name, a field list, a value of the wrong type
  not_locked,    // a write without the record lock, the file lock or an exclusive open
  overflow,      // a number that does not fit its field; nothing was written
  read_only,     // the file could only be opened for reading
  cut_short,     // an append refused: the file holds fewer records than its header counts; nothing was written
  closed,        // the table is not open
};

// The message of an `io` error names the file and gives the system's words for the
// fault ("cannot write to /data/RENTA15.DBF: No space left on device"); sys_error()
// is the system's error number then, 0 for the other kinds. file() is the path of
// the file at fault whenever one is (a table's errors always give it, whatever
// their message says), empty otherwise.
class DbfError : public std::runtime_error {
 public:
  DbfError(DbfErrc code, const std::string& message, int sys_error = 0, std::string file = {})
      : std::runtime_error(message), code_(code), sys_error_(sys_error), file_(std::move(file)) {}
  DbfErrc code() const { return code_; }
  int sys_error() const { return sys_error_; }
  const std::string& file() const { return file_; }

 private:
  DbfErrc code_;
  int sys_error_;
  std::string file_;
};

}  // namespace xb
