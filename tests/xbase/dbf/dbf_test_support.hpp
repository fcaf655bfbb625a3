// Helpers of the table tests: a fresh temporary folder, whole-file bytes, the
// bytes of a table written straight from the format, and child processes that
// act as a second workstation.
#pragma once

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace dbf_test {

using test_support::read_bytes;
using test_support::TempDir;
using test_support::write_bytes;



inline std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// One 32-byte field descriptor: name zero-padded to 11 bytes, type at 11, width
// at 16, decimals at 17, every other byte zero.
inline std::string descriptor(const std::string& name, char type, int width, int decimals) {
  std::string d(32, '\0');
  d.replace(0, name.size(), name);
  d[11] = type;
  d[16] = static_cast<char>(width);
  d[17] = static_cast<char>(decimals);
  return d;
}

// The sample table, written byte by byte from the layout: fields NOMBRE C(8),
// IMPORTE N(9,2), FECHA D, VIVO L; header length 32 + 4 * 32 + 1 = 161 (A1 00),
// record length 1 + 8 + 9 + 8 + 1 = 27 (1B 00); code page mark 02 at byte 29.
inline std::string sample_header(std::uint32_t count, int yy, int mm, int dd) {
  std::string h = bytes({0x03, yy, mm, dd,                                      // version, last update
                         static_cast<int>(count & 0xFF), static_cast<int>((count >> 8) & 0xFF),
                         static_cast<int>((count >> 16) & 0xFF), static_cast<int>(count >> 24),
                         0xA1, 0x00, 0x1B, 0x00});                              // header, record length
  h += std::string(17, '\0');                                                  // bytes 12-28
  h += bytes({0x02, 0x00, 0x00});                                               // 29: code page 850
  h += descriptor("NOMBRE", 'C', 8, 0);
  h += descriptor("IMPORTE", 'N', 9, 2);
  h += descriptor("FECHA", 'D', 8, 0);
  h += descriptor("VIVO", 'L', 1, 0);
  h += '\x0D';
  return h;
}

// Live, "Muñoz" (n tilde is A4 in code page 850), -1234.50, 31-12-2015, true.
inline const std::string kSampleRecord1 = std::string(" Mu\xA4oz    -1234.5020151231T");
// Deleted, "BORRADO", 0.00, no date, false.
inline const std::string kSampleRecord2 = std::string("*BORRADO      0.00        F");
// Live and blank.
inline const std::string kSampleRecord3 = std::string(27, ' ');

inline std::string sample_table() {
  return sample_header(3, 115, 12, 31) + kSampleRecord1 + kSampleRecord2 + kSampleRecord3 + "\x1A";
}

// A child process standing for another workstation. The body talks to the test
// through send()/receive() of single characters and returns its exit status.
class Station {
 public:
  explicit Station(const std::function<int(Station&)>& body) {
    if (::pipe(to_child_) != 0 || ::pipe(to_parent_) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      child_ = true;
      int status = 99;
      try {
        status = body(*this);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "station: %s\n", e.what());
        status = 98;
      }
      std::fflush(nullptr);
      ::_exit(status);
    }
    ::close(to_child_[0]);
    ::close(to_parent_[1]);
  }
  ~Station() {
    if (!child_ && pid_ > 0 && !waited_) wait();
  }
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  void send(char c) { (void)!::write(child_ ? to_parent_[1] : to_child_[1], &c, 1); }
  char receive() {
    char c = 0;
    if (::read(child_ ? to_child_[0] : to_parent_[0], &c, 1) != 1) return 0;
    return c;
  }
  // The child's exit status, or -1 when it did not exit normally.
  int wait() {
    ::close(to_child_[1]);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    ::close(to_parent_[0]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int to_child_[2]{-1, -1};
  int to_parent_[2]{-1, -1};
  pid_t pid_ = -1;
  bool child_ = false;
  bool waited_ = false;
};

}  // namespace dbf_test
