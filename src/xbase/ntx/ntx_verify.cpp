// NtxIndex::verify(): the whole tree and the free list walked once, every page
// and every key checked, and the facts found (keys, pages, height) counted.
#include "xbase/ntx/ntx_index.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "xbase/ntx/ntx_index_internal.hpp"

namespace xb {

// ---- Checking ----------------------------------------------------------------------------------

NtxCheck NtxIndex::verify() {
  return reading([&] {
    const Geo g{base_, hdr_.item_size, hdr_.key_size};
    NtxCheck check;
    check.height = height_;
    // One flag per page number (offset / kPageSize), plus a spare slot. mark() sets each flag
    // once, so a page reached a second time, by the tree or by the free list, throws
    // needs_rebuild.
    std::vector<bool> seen(file_size_ / kPageSize + 1, false);
    const auto bad = [&](std::uint32_t offset, const std::string& why) {
      return NtxError(NtxError::Kind::needs_rebuild,
                      "index " + path_ + ": page at " + std::to_string(offset) + " " + why + "; rebuild it");
    };
    const auto mark = [&](std::uint32_t offset) {
      if (!ntx::page_offset_ok(offset, file_size_)) throw bad(offset, "is outside the file");
      if (seen[offset / kPageSize]) throw bad(offset, "is reached twice");
      seen[offset / kPageSize] = true;
    };
    std::vector<char> prev_key;
    std::uint32_t prev_recno = 0;
    // Keys arrive in in-order sequence, so by memcmp over key_size bytes each key must not sort
    // below the one before it. Equal keys whose record numbers do not rise only clear recno_order
    // instead of throwing.
    const auto visit = [&](std::uint32_t offset, const unsigned char* it) {
      const char* k = reinterpret_cast<const char*>(it + 8);
      const std::uint32_t r = get_u32(it + 4);
      // The first key has nothing before it; check.keys is also the count of keys seen so far.
      if (check.keys > 0) {
        const int c = std::memcmp(prev_key.data(), k, g.key_size);
        if (c > 0) throw bad(offset, "has keys out of order");
        if (c == 0 && prev_recno >= r) check.recno_order = false;
      }
      prev_key.assign(k, k + g.key_size);
      prev_recno = r;
      ++check.keys;
    };
    // Depth-first walk with an explicit path; every page is marked once.
    std::vector<Step> path;
    mark(hdr_.root);
    push(path, hdr_.root, 0);
    ++check.pages;
    while (!path.empty()) {
      Step& s = path.back();
      Page* p = s.page;
      const int n = count_of(p->raw);
      const bool leaf = leaf_page(p->raw, g);
      if (leaf) {
        // After a leaf is popped, the parent's key at up.index lies between this child and the
        // next, so it is visited before up.index moves on.
        for (int i = 0; i < n; ++i) visit(s.offset, item_of(p->raw, g, i));
        path.pop_back();
        if (!path.empty()) {
          Step& up = path.back();
          // A parent with n keys has n + 1 children. With n = 2, child 0 is followed by key 0,
          // child 1 by key 1, and child 2 by no key.
          if (up.index < count_of(up.page->raw)) visit(up.offset, item_of(up.page->raw, g, up.index));
          ++up.index;
        }
        continue;
      }
      // An inner page is finished once all n + 1 children, index 0 to n, have been walked.
      if (s.index > n) {
        path.pop_back();
        if (!path.empty()) {
          Step& up = path.back();
          if (up.index < count_of(up.page->raw)) visit(up.offset, item_of(up.page->raw, g, up.index));
          ++up.index;
        }
        continue;
      }
      const std::uint32_t child = child_of(p->raw, g, s.index);
      mark(child);
      // Only the pages of the path are in use: the cache keeps its size through a whole walk.
      ++op_;
      for (const Step& step : path) step.page->used = op_;
      push(path, child, 0);
      ++check.pages;
    }
    // The chain runs from hdr_.free_page through next_free_of until 0 and shares seen with the
    // tree, so a loop, or a page that is both in the tree and free, throws.
    for (std::uint32_t offset = hdr_.free_page; offset != 0;) {
      mark(offset);
      ++check.free_pages;
      unsigned char raw[kPageSize];
      const unsigned char* src = raw;
      if (const Page* c = cached(offset)) {
        src = c->raw;
      } else if (ntx::read_up_to(fd_, raw, kPageSize, offset, path_) < kPageSize) {
        throw bad(offset, "is cut short");
      }
      if (!looks_free(src, hdr_.max_items)) throw bad(offset, "is on the free list and holds keys");
      offset = next_free_of(src);
    }
    return check;
  });
}

}  // namespace xb
