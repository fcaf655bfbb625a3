// The pieces the sources of NtxIndex share, private to src/xbase/ntx/: the page
// as the cache holds it, the helpers that read and change a page's items, and
// the running of an operation under the index lock.
//
// A page is a B-tree node: n keys and n + 1 child pointers. Item i (i < n) holds
// the child left of key i, key i's record number and key i's bytes; item n holds
// only the rightmost child. Leaves have all child pointers 0. Every entry
// (key, record number) is in exactly one page, leaf or not; an in-order walk
// gives the entries in order.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "xbase/ntx/ntx_index.hpp"
#include "xbase/ntx/ntx_io.hpp"

namespace xb {

using ntx::get_u16;
using ntx::get_u32;
using ntx::kPageSize;
using ntx::put_u16;
using ntx::put_u32;

struct NtxIndex::Page {
  std::uint32_t offset = 0;  // 0: the slot holds no page
  bool dirty = false;    // changed since last written (listed in dirty_)
  bool fresh = false;    // taken for the update running: in no tree on disk yet
  bool freed = false;    // left the tree in the update running (listed in freed_)
  bool gives = false;    // gave entries to a sibling in the update running (see flush())
  bool ref = false;      // used since the CLOCK hand last passed it
  int depth = 0;         // level in the tree of the update that changed it (root 0)
  int disk_count = 0;    // its key count as on disk
  std::uint64_t used = 0;  // the last operation (op_) that reached it
  unsigned char raw[kPageSize];
};

// ---- Page helpers ---------------------------------------------------------------------------

namespace ntx {

struct Geo {
  std::size_t base;
  std::size_t item_size;
  std::size_t key_size;
};

inline int count_of(const unsigned char* raw) { return get_u16(raw); }
inline unsigned char* item_of(unsigned char* raw, const Geo& g, int i) {
  return raw + g.base + static_cast<std::size_t>(i) * g.item_size;
}
inline std::uint32_t child_of(unsigned char* raw, const Geo& g, int i) { return get_u32(item_of(raw, g, i)); }
inline bool leaf_page(unsigned char* raw, const Geo& g) { return child_of(raw, g, 0) == 0; }

inline void canonical_offsets(unsigned char* raw, int max_items, const Geo& g) {
  for (int i = 0; i <= max_items; ++i) {
    put_u16(raw + 2 + 2 * static_cast<std::size_t>(i),
            static_cast<std::uint32_t>(g.base + static_cast<std::size_t>(i) * g.item_size));
  }
}

// Of a free page: the offset of the next free page. Our free pages hold it as
// the child pointer of item 0 with a key count of 0; otherwise the first four
// bytes of the page are taken. The caller checks the value.
inline std::uint32_t next_free_of(const unsigned char* raw) {
  const int n = get_u16(raw);
  const std::uint32_t first = get_u16(raw + 2);
  if (n == 0 && first >= 4 && first + 4 <= kPageSize) return get_u32(raw + first);
  return get_u32(raw);
}

// A page on the free list is never one in use: a tree page other than the root
// holds 1 to max keys. Our free pages hold 0; another program's, which begin with
// the next page's offset (a multiple of 1024), read as 0 or at least 1024.
inline bool looks_free(const unsigned char* raw, int max_items) {
  const int n = get_u16(raw);
  return n == 0 || n > max_items;
}

}  // namespace ntx

using ntx::canonical_offsets;
using ntx::child_of;
using ntx::count_of;
using ntx::Geo;
using ntx::item_of;
using ntx::leaf_page;
using ntx::looks_free;
using ntx::next_free_of;

// ---- Running an operation under the index lock ------------------------------------------------

namespace ntx {
struct ByteUnlock {
  NtxIndex* index;
  void (NtxIndex::*unlock)();
  bool on;
  ~ByteUnlock() {
    if (on) (index->*unlock)();
  }
};
}  // namespace ntx

using ntx::ByteUnlock;

template <class F>
auto NtxIndex::reading(F&& f) {
  if (rebuild_held_) {
    throw NtxError(NtxError::Kind::usage, "index " + path_ + " is being rebuilt: only rebuild() may follow");
  }
  ++op_;
  const bool lock = mode_ == NtxOpenMode::shared && hold_depth_ == 0;
  const bool kept = lock && lock_byte(F_RDLCK);
  ByteUnlock guard{this, &NtxIndex::unlock_byte, lock};
  if (lock && (!kept || hdr_.root == 0)) refresh();
  trim_cache();
  try {
    return f();
  } catch (...) {
    path_valid_ = false;  // the path may stop half way down: the cursor finds its entry again
    throw;
  }
}

template <class F>
auto NtxIndex::writing(F&& f) {
  if (rebuild_held_) {
    throw NtxError(NtxError::Kind::usage, "index " + path_ + " is being rebuilt: only rebuild() may follow");
  }
  if (hold_depth_ > 0 && !hold_write_) {
    throw NtxError(NtxError::Kind::usage, "index " + path_ + ": update inside a read hold");
  }
  ++op_;
  const bool lock = mode_ == NtxOpenMode::shared && hold_depth_ == 0;
  const bool kept = lock && lock_byte(F_WRLCK);
  ByteUnlock guard{this, &NtxIndex::unlock_byte, lock};
  if (lock && !kept) bumped_ = false;
  if (lock && (!kept || hdr_.root == 0)) refresh();
  trim_cache();
  wrote_ = false;
  auto result = [&] {
    try {
      auto r = f();
      flush();
      return r;
    } catch (...) {
      // Drop the changed pages and read the header again. An update of one page
      // that failed left the tree on disk as it was; one of several pages left
      // at worst entries twice (see flush()).
      reset_cache();
      bumped_ = false;
      try {
        load_header();
      } catch (...) {
      }
      throw;
    }
  }();
  if (wrote_) check_linked();
  return result;
}

}  // namespace xb
