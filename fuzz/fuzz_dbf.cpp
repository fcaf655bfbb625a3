// Fuzz target of the table reader: any bytes as a table file must give a table or
// a DbfError, never a crash. The bytes go to an in-memory file, which is then
// opened through its /proc path like any table; a table that opens is read through
// in full and, opened exclusively, written to.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "xbase/dbf/table.hpp"

namespace {

void read_all(xb::Table& t) {
  const std::uint32_t count = t.record_count();
  for (std::uint32_t n = 0; n <= count + 1 && n <= 64; ++n) {
    t.go_to(n);
    (void)t.deleted();
    for (int f = 1; f <= t.field_count(); ++f) {
      (void)t.raw(f);
      switch (t.field(f).type) {
        case 'N': (void)t.number(f); break;
        case 'D': (void)t.date(f); break;
        case 'L': (void)t.logical(f); break;
        default: (void)t.text(f);
      }
    }
  }
}

void write_some(xb::Table& t) {
  if (!t.append_blank()) return;
  for (int f = 1; f <= t.field_count(); ++f) {
    switch (t.field(f).type) {
      case 'N':
        try {
          t.set_number(f, xb::Decimal::from_parts(-12345678, 3));
        } catch (const xb::DbfError&) {  // too wide for the field: expected
        }
        break;
      case 'D': t.set_date(f, xb::Date::from_ymd(2015, 12, 31)); break;
      case 'L': t.set_logical(f, true); break;
      default: t.set_text(f, "fuzz");
    }
  }
  t.delete_record();
  t.go_to(1);
  t.zap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int fd = ::memfd_create("fuzz_dbf", 0);
  if (fd < 0) return 0;
  if (::ftruncate(fd, 0) != 0) return 0;
  for (std::size_t done = 0; done < size;) {
    ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return 0;
    done += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  try {
    xb::Table t = xb::Table::open(path, xb::OpenMode::shared);
    read_all(t);
  } catch (const xb::DbfError&) {
  }
  try {
    xb::Table t = xb::Table::open(path, xb::OpenMode::exclusive);
    write_some(t);
  } catch (const xb::DbfError&) {
  }
  return 0;
}
