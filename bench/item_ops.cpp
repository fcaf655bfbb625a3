/*
 * Building blocks for the item-table benchmarks. seek_keys draws a fixed list of lookup keys from
 * a generator with seed 7, so every run seeks the same keys. seek_and_read looks each key up and
 * reads two fields of every hit. ItemAppender adds random items. TableCopy makes a throwaway copy
 * of the table and its index files for appends to write into, leaving the office untouched.
 * walk_order steps through the controlling order from top to end.
 */
#include "item_ops.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iterator>
#include <optional>

#include "office.hpp"
#include "xbase/dbf/files.hpp"
#include "xbase/num/format.hpp"

namespace bench {

namespace {

constexpr std::size_t kSections = std::size(kSeekSections);

}  // namespace

std::vector<std::string> seek_keys(int count) {
  std::mt19937 rng(7);
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Drawn one by one, section first, then person and family: the keys these
    // benchmarks have always used when built with g++, now the same with any compiler.
    const char* section = kSeekSections[rng() % kSections];
    // Kept as separate statements because within one expression the order of the rng() calls would
    // be unspecified. Person falls in 0-3 and family in 1-998.
    const int person = static_cast<int>(rng() % 4);
    const int family = 1 + static_cast<int>(rng() % 998);
    keys.push_back(xb::str(family, 3) + xb::str(person, 1) + section);
  }
  return keys;
}

std::int64_t seek_and_read(xb::WorkArea& area, const std::vector<std::string>& keys) {
  std::int64_t found = 0;
  for (const std::string& k : keys) {
    // Only hits are counted. DoNotOptimize keeps the two field reads from being dropped as unused.
    if (area.seek(k)) {
      ++found;
      benchmark::DoNotOptimize(area.raw("TEXTO"));
      benchmark::DoNotOptimize(area.number("VALOR1"));
    }
  }
  return found;
}

NewItem ItemAppender::next(int i) {
  NewItem item{};
  item.family = 1 + static_cast<int>(rng_() % 998);
  item.person = static_cast<int>(rng_() % 4);
  item.section = kSeekSections[rng_() % kSections];
  item.element = 1 + i % 998;
  // Element numbers cycle through 1-998 by position (i = 998 gives 1 again). Cents below
  // 100,000,000 keep VALOR1 under 1,000,000.00 with two decimals.
  item.cents = static_cast<long long>(rng_() % 100'000'000);
  return item;
}

void ItemAppender::append(xb::WorkArea& area, int count) {
  for (int i = 0; i < count; ++i) {
    // Retries until append_blank reports success, so each pass adds exactly one record.
    while (!area.append_blank()) {
    }
    const NewItem item = next(i);
    area.set_number("RENTANUM", item.family);
    area.set_number("DECLANUM", item.person);
    area.set_text("APARTADO", item.section);
    area.set_number("ELEMENTO", item.element);
    area.set_text("TEXTO", "PAGADOR DE PRUEBA SA");
    area.set_number("VALOR1", xb::Decimal::from_parts(item.cents, 2));
    area.unlock_all();
  }
}

// Removes any copy left from before. The index files are paired by position, which relies on
// item_orders giving the orders in the same sequence for both folders.
TableCopy::TableCopy(const std::string& dir) : dir_(dir + "/append-copy") {
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  xb::copy_file(item_table(dir), item_table(dir_));
  const std::vector<xb::OrderSpec> from = item_orders(dir);
  const std::vector<xb::OrderSpec> to = item_orders(dir_);
  for (std::size_t i = 0; i < from.size(); ++i) xb::copy_file(from[i].path, to[i].path);
}

TableCopy::~TableCopy() {
  std::error_code ignored;
  // Uses the error_code overload so the destructor cannot throw.
  std::filesystem::remove_all(dir_, ignored);
}

std::uint32_t walk_order(xb::WorkArea& area, bool held, StepReads reads) {
  std::uint32_t seen = 0;
  const int amount = area.field_number("VALOR1");
  // When held, the read hold spans the whole walk and ends when `hold` leaves scope at return. The
  // field number is looked up once, outside the loop.
  std::optional<xb::WorkArea::ReadHold> hold;
  if (held) hold.emplace(area.hold_read());
  for (area.go_top(); !area.eof(); area.skip()) {
    if (reads == StepReads::field) benchmark::DoNotOptimize(area.number(amount));
    ++seen;
  }
  return seen;
}

}  // namespace bench
