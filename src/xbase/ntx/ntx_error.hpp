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
//   io             the operating system refused a read, write or lock;
//   usage          the caller broke a precondition (a key of the wrong size, an
//                  update inside a read hold).
#pragma once

#include <stdexcept>
#include <string>

namespace xb {

class NtxError : public std::runtime_error {
 public:
  enum class Kind { not_found, locked, needs_rebuild, io, usage };

  NtxError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace xb
