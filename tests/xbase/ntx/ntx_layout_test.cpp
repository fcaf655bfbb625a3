// The bytes on disk: hand-made index files written from the layout are read
// correctly, and the files we write have that layout exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "ntx_test_util.hpp"
#include "xbase/ntx/ntx_layout.hpp"
#include "xbase/ntx/ntx_numeric_key.hpp"

using namespace ntx_test;
using xb::NtxIndex;
using xb::NtxKeySpec;
using xb::NtxOpenMode;

namespace {

// Header page of an index, filled in field by field from the layout.
Bytes header_page(unsigned version, std::uint32_t root, std::uint32_t free_page, unsigned key_size, unsigned max,
                  const std::string& expression) {
  Bytes b(1024, 0);
  le16(b, 0, 6);                 // signature
  le16(b, 2, version);           // update counter
  le32(b, 4, root);              // root page offset
  le32(b, 8, free_page);         // first free page
  le16(b, 12, key_size + 8);     // item size
  le16(b, 14, key_size);         // key size
  le16(b, 16, 0);                // key decimals
  le16(b, 18, max);              // max items per page
  le16(b, 20, max / 2);          // half page
  text(b, 22, expression);       // key expression, zero-terminated
  return b;
}

struct Item {
  std::uint32_t child;
  std::uint32_t recno;
  std::string key;
};

// A page whose items sit in the slots `slot[i]` (item i of the offset table is
// physically the slot[i]-th item of the item area).
Bytes page(unsigned max, unsigned key_size, const std::vector<Item>& items, const std::vector<unsigned>& slot) {
  Bytes b(1024, 0);
  const unsigned base = 2 + 2 * (max + 1);
  const unsigned size = key_size + 8;
  le16(b, 0, static_cast<unsigned>(items.size()) - 1);  // the last item only carries the rightmost child
  for (unsigned i = 0; i <= max; ++i) le16(b, 2 + 2 * i, base + size * i);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const unsigned at = base + size * slot[i];
    le16(b, 2 + 2 * i, at);
    le32(b, at, items[i].child);
    le32(b, at + 4, items[i].recno);
    text(b, at + 8, items[i].key);
  }
  return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<Entry> E(std::initializer_list<Entry> e) { return e; }

}  // namespace

TEST(NtxLayout, MaxItemsPerPage) {
  // 2 + (max + 1) * (key + 10) <= 1024, made even: a full page plus one splits in halves.
  const std::pair<int, int> cases[] = {{1, 90}, {2, 84}, {3, 76}, {4, 72}, {6, 62},
                                       {8, 54}, {10, 50}, {36, 20}, {100, 8}, {256, 2}};
  for (auto [key_size, max] : cases) {
    EXPECT_EQ(xb::ntx::max_items_for_key_size(key_size), max) << "key size " << key_size;
    EXPECT_LE(2 + (max + 1) * (key_size + 10), 1024);
  }
}

TEST(NtxLayout, HandMadeLeafWithItemsOutOfPlaceIsRead) {
  TempDir dir;
  const std::string f = dir.file("CODES.NDX");
  // Key size 4: max 72. The offset table sends item 0 to slot 2, item 1 to slot 0, item 2 to slot 1.
  write_file(f, concat({header_page(9, 1024, 0, 4, 72, "CODE"),
                        page(72, 4, {{0, 3, "AAAA"}, {0, 1, "BBBB"}, {0, 2, "CCCC"}, {0, 0, ""}}, {2, 0, 1, 3})}));
  NtxIndex ix = NtxIndex::open(f, NtxOpenMode::shared, NtxKeySpec{"CODE", 4, 0});
  EXPECT_EQ(walk(ix), E({{"AAAA", 3}, {"BBBB", 1}, {"CCCC", 2}}));
  EXPECT_EQ(walk_back(ix), walk(ix));
  EXPECT_TRUE(ix.seek("B"));
  EXPECT_EQ(ix.recno(), 1u);

  // An update rewrites the page in order; the counter goes from 9 to 10.
  ix.insert("BBBC", 9);
  EXPECT_EQ(walk(ix), E({{"AAAA", 3}, {"BBBB", 1}, {"BBBC", 9}, {"CCCC", 2}}));
  const Bytes after = read_file(f);
  ASSERT_EQ(after.size(), 2048u);
  EXPECT_EQ(after[2], 10);
  EXPECT_EQ(Bytes(after.begin() + 1024, after.end()),
            page(72, 4, {{0, 3, "AAAA"}, {0, 1, "BBBB"}, {0, 9, "BBBC"}, {0, 2, "CCCC"}, {0, 0, ""}}, {0, 1, 2, 3, 4}));
}

TEST(NtxLayout, HandMadeTwoLevelTreeIsRead) {
  TempDir dir;
  const std::string f = dir.file("TWO.NDX");
  // Root first in the file, then two leaves; the root's key is an entry of its own.
  write_file(f, concat({header_page(1, 1024, 0, 4, 72, "CODE"),
                        page(72, 4, {{2048, 5, "MMMM"}, {3072, 0, ""}}, {0, 1}),
                        page(72, 4, {{0, 1, "AAAA"}, {0, 2, "BBBB"}, {0, 0, ""}}, {1, 0, 2}),
                        page(72, 4, {{0, 7, "XXXX"}, {0, 8, "ZZZZ"}, {0, 0, ""}}, {0, 1, 2})}));
  NtxIndex ix = NtxIndex::open(f, NtxOpenMode::exclusive, NtxKeySpec{"CODE", 4, 0});
  const auto all = E({{"AAAA", 1}, {"BBBB", 2}, {"MMMM", 5}, {"XXXX", 7}, {"ZZZZ", 8}});
  EXPECT_EQ(walk(ix), all);
  EXPECT_EQ(walk_back(ix), all);
  EXPECT_TRUE(ix.seek("M"));
  EXPECT_EQ(ix.recno(), 5u);
  EXPECT_TRUE(ix.next());
  EXPECT_EQ(ix.key(), "XXXX");
  EXPECT_TRUE(ix.prev());
  EXPECT_TRUE(ix.prev());
  EXPECT_EQ(ix.key(), "BBBB");
  const xb::NtxCheck c = ix.verify();
  EXPECT_EQ(c.keys, 5u);
  EXPECT_EQ(c.pages, 3u);
  EXPECT_EQ(c.height, 2);

  // Removing the root's key takes the entry before it (the end of the left leaf) in its place.
  EXPECT_TRUE(ix.remove("MMMM", 5));
  EXPECT_EQ(walk(ix), E({{"AAAA", 1}, {"BBBB", 2}, {"XXXX", 7}, {"ZZZZ", 8}}));
  EXPECT_EQ(ix.verify().keys, 4u);
}

TEST(NtxLayout, OurFileHasTheLayoutByteForByte) {
  TempDir dir;
  const std::string f = dir.file("RENTA15.NDX");
  const std::string expr = "str(RENTANUM,3)+str(DECLANUM,1)+APARTADO";
  // Entries given out of order; equal keys must come out in record-number order.
  build(f, NtxKeySpec{expr, 6, 0}, {{"  71A ", 2}, {"  71A ", 1}, {" 12B  ", 3}});

  Bytes want = header_page(1, 1024, 0, 6, 62, expr);
  // Key size 6: item size 14, max 62, offset table of 63 entries, items from byte 128.
  want = concat({want, page(62, 6, {{0, 1, "  71A "}, {0, 2, "  71A "}, {0, 3, " 12B  "}, {0, 0, ""}}, {0, 1, 2, 3})});
  const Bytes got = read_file(f);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 1024), Bytes(want.begin(), want.begin() + 1024));
  EXPECT_EQ(Bytes(got.begin() + 1024, got.end()), Bytes(want.begin() + 1024, want.end()));
  EXPECT_EQ(got[18], 62);   // max items
  EXPECT_EQ(got[20], 31);   // half page
  EXPECT_EQ(got[1024], 3);  // key count of the root leaf
  EXPECT_EQ(got[1026], 128);
}

TEST(NtxLayout, BuiltTreeIsBalancedAndPagesHalfFull) {
  TempDir dir;
  // Key size 100: max 8, half 4; sizes around the level boundaries.
  for (std::uint32_t n : {0u, 1u, 8u, 9u, 80u, 81u, 82u, 728u, 729u, 730u, 2000u}) {
    const std::string f = dir.file("B" + std::to_string(n) + ".NDX");
    std::vector<Entry> entries;
    for (std::uint32_t r = 1; r <= n; ++r) {
      char key[101];
      std::snprintf(key, sizeof key, "%-100u", (r * 7919u) % 1000u);
      entries.emplace_back(key, r);
    }
    NtxIndex ix = build(f, NtxKeySpec{"K", 100, 0}, entries);
    const xb::NtxCheck c = ix.verify();
    EXPECT_EQ(c.keys, n);
    EXPECT_TRUE(c.recno_order);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(walk(ix), entries) << n;
    // Every page but the root holds at least half a page of keys: pages <= 1 + n / 4.
    EXPECT_LE(c.pages, 1 + n / 4) << n;
  }
}

TEST(NtxNumericKey, StrTextAndKeyBytes) {
  struct Case {
    const char* value;
    int w, d;
    const char* str;
    const char* key;
  };
  const Case cases[] = {
      {"7", 3, 0, "  7", "007"},
      {"  7", 3, 0, "  7", "007"},
      {"123", 3, 0, "123", "123"},
      {"", 3, 0, "  0", "000"},
      {"12.5", 3, 0, " 13", "013"},
      {"-12.5", 5, 0, "  -13", ",,,+)"},   // 0 0 0 1 3 -> , , , + )
      {"-7", 3, 0, " -7", ",,%"},
      {"-10", 3, 0, "-10", ",+,"},
      {"0.315", 4, 2, "0.32", "0.32"},
      {"-0.004", 5, 2, " 0.00", "00.00"},  // rounds to zero: no sign
      {"1234", 3, 0, "***", "***"},
      {"  150.5", 8, 2, "  150.50", "00150.50"},
      {"-1.5", 5, 1, " -1.5", ",,+.'"},
  };
  for (const Case& c : cases) {
    std::string s(static_cast<std::size_t>(c.w), '?');
    xb::str_of_number_text(c.value, c.w, c.d, s.data());
    EXPECT_EQ(s, c.str) << c.value;
    EXPECT_EQ(xb::ntx_numeric_key(c.value, c.w, c.d), c.key) << c.value;
  }
  // Keys of negative numbers sort below positive ones, larger magnitudes lower.
  const char* ordered[] = {"-100", "-99", "-10", "-7", "-1", "0", "1", "7", "10", "999"};
  for (std::size_t i = 1; i < std::size(ordered); ++i) {
    EXPECT_LT(xb::ntx_numeric_key(ordered[i - 1], 4, 0), xb::ntx_numeric_key(ordered[i], 4, 0)) << ordered[i];
  }
  EXPECT_EQ(xb::ntx_numeric_key(xb::Decimal(7), 3, 0), "007");
}

TEST(NtxLayout, KeyExpressionTextsCompareWithoutCaseAndBlanks) {
  using xb::ntx::same_key_expression;
  EXPECT_TRUE(same_key_expression("str(RENTANUM,3)+APARTADO", "STR(rentanum, 3) + apartado"));
  EXPECT_FALSE(same_key_expression("str(RENTANUM,3)+APARTADO", "str(RENTANUM,3)+str(DECLANUM,1)+APARTADO"));
  EXPECT_FALSE(same_key_expression("CLAVE+\"a\"", "CLAVE+\"A\""));  // literals keep their case
}
