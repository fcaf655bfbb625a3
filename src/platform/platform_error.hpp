// The one error type of the platform stand-ins.
//
// Error style of `plat::`: a failure the program has to report (a path it refuses
// to map, a file or folder it cannot create, read or write) throws `PlatformError`;
// what() is a message that names the file and the reason, path() the file alone.
// Outcomes the program handles without a message come back as values: an erase
// refused because of the name (with its reason), an outside program that could not
// be started (false with its reason). A thrown error never leaves a half-written
// file behind.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace plat {

class PlatformError : public std::runtime_error {
 public:
  PlatformError(std::string path, const std::string& message)
      : std::runtime_error(message), path_(std::move(path)) {}
  // The file or logical path the error is about ("" when there is none).
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace plat
