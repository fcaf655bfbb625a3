// Shared fixtures of the work-area tests: a temporary data directory, small item
// and family tables, the check of an order against a rebuild from scratch, and
// the notes of the log of the work areas as a test compares them.
#pragma once

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "xbase/dbf/repair_note.hpp"
#include "xbase/dbf/table.hpp"
#include "xbase/ntx/ntx_index.hpp"
#include "xbase/workarea/work_area.hpp"
#include "xbase/workarea/work_areas.hpp"

using test_support::TempDir;

// A small item table with the item key fields.
inline void create_item_table(const std::string& path) {
  xb::Table::create(path, {{"RENTANUM", 'N', 3, 0},
                           {"DECLANUM", 'N', 1, 0},
                           {"APARTADO", 'C', 2, 0},
                           {"ELEMENTO", 'N', 3, 0},
                           {"CLAVE", 'C', 2, 0},
                           {"TEXTO", 'C', 20, 0},
                           {"VALOR", 'N', 13, 2}})
      .close();
}

inline void create_family_table(const std::string& path) {
  xb::Table::create(path, {{"RENTANUM", 'N', 3, 0},
                           {"DECLANUM", 'N', 1, 0},
                           {"DECLANOM", 'C', 35, 0},
                           {"CARACTER", 'C', 2, 0}})
      .close();
}

template <class Dir>
std::vector<xb::OrderSpec> item_orders(const Dir& dir) {
  return {{dir / "RENTA15.NDX", "str(RENTANUM,3)+str(DECLANUM,1)+APARTADO"},
          {dir / "IMPRE15.NDX", "str(RENTANUM,3)+APARTADO+str(DECLANUM,1)"},
          {dir / "PATRI15.NDX", "str(RENTANUM,3)+str(DECLANUM,1)+CLAVE"}};
}

// Opens the item table of `dir` in `a` with its three orders.
template <class Dir>
void open_items(const Dir& dir, xb::WorkArea& a, xb::OpenMode mode = xb::OpenMode::shared) {
  a.use(dir / "RENTA15.DBF", "RENTA15", mode, item_orders(dir));
}

// A station that opens the item table of `dir` with its three orders, appends a
// blank record and is killed (SIGKILL) before it writes it; `meanwhile` runs
// while it is still alive, its record appended.
template <class Dir>
void killed_after_an_append(const Dir& dir, const std::function<void()>& meanwhile) {
  int to_child[2];
  int from_child[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(from_child), 0);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    xb::WorkArea a;
    a.use(dir / "RENTA15.DBF", "RENTA15", xb::OpenMode::shared, item_orders(dir));
    const char c = a.append_blank() ? 'A' : 'X';
    (void)!::write(from_child[1], &c, 1);
    char wait = 0;
    (void)!::read(to_child[0], &wait, 1);  // killed while waiting
    ::_exit(1);
  }
  char c = 0;
  EXPECT_EQ(::read(from_child[0], &c, 1), 1);
  EXPECT_EQ(c, 'A');
  if (c == 'A') meanwhile();
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) ::close(fd);
}

// The entries of order n, walked in the index file itself, equal those of an
// index built from scratch over the same table (deleted records included).
template <class Dir>
void expect_order_matches_rebuild(const Dir& dir, xb::WorkArea& area, int n) {
  area.flush();
  const xb::KeyExpr& expr = area.order_key(n);
  xb::NtxKeySpec spec{expr.text(), expr.width(), expr.decimals()};
  // A fresh build from the table's current records.
  xb::WorkArea fresh;
  const std::string check_path = dir / ("CHECK" + std::to_string(n) + ".NDX");
  std::filesystem::remove(check_path);
  fresh.use(area.table().path(), "CHECK", xb::OpenMode::shared, {{check_path, expr.text()}});
  fresh.close();
  auto entries = [&](const std::string& path) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    xb::NtxIndex index = xb::NtxIndex::open(path, xb::NtxOpenMode::shared, spec);
    index.verify();
    for (bool on = index.go_top(); on; on = index.next()) out.emplace_back(index.key(), index.recno());
    return out;
  };
  EXPECT_EQ(entries(area.order_path(n)), entries(check_path)) << "order " << n;
}

// A note of the log of the work areas as a test compares it: the file's name,
// the kind and the number.
struct Told {
  std::string file;
  xb::RepairKind kind;
  std::uint64_t number;
  bool operator==(const Told&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Told& t) {
  return os << t.file << " kind " << static_cast<int>(t.kind) << " number " << t.number;
}

// The notes waiting in the log of `areas`, taken; each has the runtime's words.
inline std::vector<Told> told(xb::WorkAreas& areas) {
  std::vector<Told> out;
  for (const xb::RepairNote& n : areas.repair_log().take()) {
    EXPECT_FALSE(n.detail.empty());
    out.push_back({std::filesystem::path(n.file).filename().string(), n.kind, n.number});
  }
  return out;
}
