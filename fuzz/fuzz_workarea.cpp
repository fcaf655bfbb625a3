// Fuzz target of the journal of stations: any bytes as a table's journal are read
// as slots or found to be no slots, and never leave the table without crash
// repair. A work area opened over them repairs what they say (or, where they are
// no slots, rebuilds its order and clears them) and keeps a slot of its own;
// once it has closed, the next one to open finds nothing to repair and an order
// that lists every record. Anything else (a crash, an exception, a table without
// its journal) is a finding. The table and its index are laid anew for each
// input: 200 records of 24 bytes after a 97-byte header (record 167 spans the
// first page boundary of the table, its first 15 bytes before it; the last
// three records are blank), each record's RENTANUM n % 97 and TEXTO "item n".
// The seeds are journals of that table: free, a dead station that appended after
// 197 records, one that left record 167 torn at the page boundary (its write
// image in the journal), random bytes, and slots that each break one rule.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "xbase/workarea/work_area.hpp"

namespace {

struct Files {
  std::string dir;
  std::string table;
  std::string index;
  std::string journal;
  std::string table_bytes;
  std::string index_bytes;
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put(const std::string& path, const void* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n <= 0) std::abort();
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

std::vector<xb::OrderSpec> orders(const Files& f) { return {{f.index, "str(RENTANUM,3)+TEXTO"}}; }

const Files& files() {
  static const Files f = [] {
    Files made;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/fuzz_workarea_XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    made.dir = dir;
    made.table = dir + "/RENTA15.DBF";
    made.index = dir + "/RENTA15.NDX";
    made.journal = dir + "/RENTA15.JNL";
    xb::Table::create(made.table, {{"RENTANUM", 'N', 3, 0}, {"TEXTO", 'C', 20, 0}}).close();
    {
      xb::WorkArea a;
      a.use(made.table, "RENTA15", xb::OpenMode::shared, orders(made));
      for (int n = 1; n <= 200; ++n) {
        if (!a.append_blank()) std::abort();
        if (n <= 197) {
          a.set_number("RENTANUM", n % 97);
          a.set_text("TEXTO", "item " + std::to_string(n));
        }
        a.unlock_all();
      }
      a.close();
    }
    // The index as a rebuild makes it: the blank records (appended and never
    // written) under their blank keys.
    std::filesystem::remove(made.index);
    {
      xb::WorkArea a;
      a.use(made.table, "RENTA15", xb::OpenMode::shared, orders(made));
    }
    made.table_bytes = read_all(made.table);
    made.index_bytes = read_all(made.index);
    return made;
  }();
  return f;
}

bool mentions(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const Files& f = files();
  // Registered once the files are made, so that it runs before they are destroyed.
  static const bool cleanup = std::atexit([] { std::filesystem::remove_all(files().dir); }) == 0;
  (void)cleanup;
  put(f.table, f.table_bytes.data(), f.table_bytes.size());
  put(f.index, f.index_bytes.data(), f.index_bytes.size());
  put(f.journal, data, size);
  {
    xb::WorkArea a;
    a.use(f.table, "RENTA15", xb::OpenMode::shared, orders(f));
    if (mentions(a.repairs(), "no journal of stations")) std::abort();
    a.close();
  }
  xb::WorkArea b;
  b.use(f.table, "RENTA15", xb::OpenMode::shared, orders(f));
  if (!b.repairs().empty() || !b.rebuilt().empty()) std::abort();
  b.set_order(1);
  std::uint32_t listed = 0;
  for (b.go_top(); !b.eof(); b.skip(1)) ++listed;
  if (listed != b.record_count()) std::abort();
  b.close();
  return 0;
}
