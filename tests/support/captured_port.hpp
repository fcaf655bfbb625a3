// The printer port pointed at a capture file (QUIRMEDA_PRINTER "capture:FILE")
// for the life of the object, for tests of the printer route; the earlier
// value of the variable is put back at the end.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/printer_port.hpp"
#include "support/temp_dir.hpp"

namespace test_support {

class CapturedPort {
 public:
  explicit CapturedPort(std::string file) : file_(std::move(file)) {
    if (const char* old = std::getenv(plat::kPrinterEnvironment)) old_ = old;
    ::setenv(plat::kPrinterEnvironment, ("capture:" + file_).c_str(), 1);
  }
  ~CapturedPort() {
    if (old_.empty()) {
      ::unsetenv(plat::kPrinterEnvironment);
    } else {
      ::setenv(plat::kPrinterEnvironment, old_.c_str(), 1);
    }
  }
  CapturedPort(const CapturedPort&) = delete;
  CapturedPort& operator=(const CapturedPort&) = delete;
  // What was sent to the port so far.
  std::string bytes() const { return read_bytes(file_); }

 private:
  std::string file_;
  std::string old_;
};

}  // namespace test_support
