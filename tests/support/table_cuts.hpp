// A table of the office cut short by something other than the program (a copy,
// a disk): its bytes up to the middle of its last record.
#pragma once

#include <cstddef>
#include <string>

#include "support/temp_dir.hpp"
#include "xbase/dbf/table.hpp"

namespace test_support {

// The table at `path` cut in the middle of its last record; the bytes left.
inline std::string cut_in_last_record(const std::string& path) {
  std::size_t end = 0;
  {
    xb::Table t = xb::Table::open(path, xb::OpenMode::shared);
    end = t.header_length() + (t.record_count() - 1) * t.record_length() + t.record_length() / 2;
  }
  const std::string cut = read_bytes(path).substr(0, end);
  write_bytes(path, cut);
  return cut;
}

}  // namespace test_support
