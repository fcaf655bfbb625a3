// The one error type of the index module.
//
// Every failure of the NTX index code is reported by throwing NtxError; nothing
// in this module aborts or trusts a file it could not check. kind() tells the
// caller what to do about it:
//   not_found      the index file does not exist (build it);
//   locked         another station holds the file (exclusive open refused, or
//                  an exclusive holder refused our open);
//   needs_rebuild  the file is not a usable index of the expected key: wrong
//                  signature or sizes, another key expression, page offsets out
//                  of the file, a broken tree (rebuild it; it was not changed);
//   gone           the file was deleted (unlinked) while this object had it
//                  open: the update just made went to a file no station will
//                  open again (open the index again, or build it, and redo it);
//   io             the operating system refused a read, write or lock;
//   usage          the caller broke a precondition (a key of the wrong size, an
//                  update inside a read hold, a navigation between
//                  begin_rebuild and rebuild).
#pragma once

#include <stdexcept>
#include <string>

namespace xb {

// The message names the index file; that of an `io` error ends with the system's
// words for the fault, and sys_error() is the system's error number (0 otherwise).
class NtxError : public std::runtime_error {
 public:
  enum class Kind { not_found, locked, needs_rebuild, gone, io, usage };

  NtxError(Kind kind, const std::string& message, int sys_error = 0)
      : std::runtime_error(message), kind_(kind), sys_error_(sys_error) {}

  Kind kind() const { return kind_; }
  int sys_error() const { return sys_error_; }

 private:
  Kind kind_;
  int sys_error_;
};

}  // namespace xb
