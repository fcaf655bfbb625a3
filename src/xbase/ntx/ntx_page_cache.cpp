// The page cache of an NtxIndex: pages read from the file, checked and kept in
// slots that stay where they are, put out one at a time (CLOCK) once the cache
// is full, and dropped whole when the file changed under them.
//
// Pages are cached in their canonical form: the item offset table in order
// (item i at base + i * item size). A page read from the file is rearranged to
// that form after its offset table is checked, so a page written by another
// program with its items anywhere in the page reads the same. Pages we write
// are canonical.

#include "xbase/ntx/ntx_index.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "xbase/ntx/ntx_index_internal.hpp"

namespace xb {

namespace {

constexpr std::size_t kCachePages = 8192;       // 8 MB of pages; past it, pages are put out one at a time

}  // namespace

// ---- Pages -------------------------------------------------------------------------------------
//
// The cache holds at most kCachePages pages, each in a slot of its own that never
// moves, so that the pages of a path stay where they are while it is used. A
// page is found by its number (offset / 1024) in page_of_. Once every slot is
// taken, the CLOCK hand goes round the slots and puts out the first page not
// used since it last passed, skipping the pages the operation running reached
// (their `used` is op_: a path may point at them) and those the update running
// changed or freed. When every page is such a page (a walk of a whole tree by
// verify(), a very long run of equal keys), a slot is added; the next operation
// brings the cache back to its size. A page put out that the cursor's path
// names makes the cursor find its entry again (ensure_path()).

NtxIndex::Page* NtxIndex::cached(std::uint32_t offset) const {
  if (offset % kPageSize != 0) return nullptr;
  const std::size_t n = offset / kPageSize;
  return n < page_of_.size() ? page_of_[n] : nullptr;
}

// A slot for the page at `offset`, which is not cached; the page is known from
// here on as at that offset, its bytes and flags for the caller to set.
NtxIndex::Page* NtxIndex::take_slot(std::uint32_t offset) {
  std::uint32_t s = 0;
  if (!free_slots_.empty()) {
    s = free_slots_.back();
    free_slots_.pop_back();
  } else if (slots_.size() < kCachePages) {
    slots_.push_back(std::make_unique<Page>());
    s = static_cast<std::uint32_t>(slots_.size() - 1);
  } else {
    s = evict_one();
  }
  const std::size_t n = offset / kPageSize;
  if (n >= page_of_.size()) page_of_.resize(std::max(n + 1, file_size_ / kPageSize + 1), nullptr);
  Page* p = slots_[s].get();
  page_of_[n] = p;
  p->offset = offset;
  p->dirty = p->fresh = p->freed = p->gives = false;
  p->ref = true;
  p->used = op_;
  return p;
}

// The slot of a page put out (CLOCK, see above), or a new slot when every page
// is in use by the operation or the update running.
std::uint32_t NtxIndex::evict_one() {
  const std::size_t count = slots_.size();
  for (std::size_t tries = 0; tries < 2 * count; ++tries) {
    const std::size_t s = hand_;
    hand_ = hand_ + 1 == count ? 0 : hand_ + 1;
    Page* p = slots_[s].get();
    if (p->used == op_ || p->dirty || p->fresh || p->freed) continue;
    if (p->ref) {
      p->ref = false;
      continue;
    }
    forget(p);
    return static_cast<std::uint32_t>(s);
  }
  slots_.push_back(std::make_unique<Page>());
  return static_cast<std::uint32_t>(slots_.size() - 1);
}

// A page leaves the cache; the cursor's path, should it name it, is found again.
void NtxIndex::forget(Page* page) {
  page_of_[page->offset / kPageSize] = nullptr;
  page->offset = 0;
  for (const Step& step : trail_) {
    if (step.page == page) path_valid_ = false;
  }
}

// Before an operation: the slots added while every page was in use go again.
void NtxIndex::trim_cache() {
  if (slots_.size() <= kCachePages || !dirty_.empty() || !freed_.empty()) return;
  for (std::size_t s = kCachePages; s < slots_.size(); ++s) {
    if (slots_[s]->offset != 0) forget(slots_[s].get());
  }
  slots_.resize(kCachePages);
  free_slots_.erase(std::remove_if(free_slots_.begin(), free_slots_.end(),
                                   [](std::uint32_t s) { return s >= kCachePages; }),
                    free_slots_.end());
  if (hand_ >= kCachePages) hand_ = 0;
}

NtxIndex::Page* NtxIndex::load(std::uint32_t offset) {
  if (Page* p = cached(offset)) {
    p->ref = true;
    p->used = op_;
    return p;
  }
  const auto bad = [&](const std::string& why) {
    return NtxError(NtxError::Kind::needs_rebuild,
                    "index " + path_ + ": page at " + std::to_string(offset) + " " + why + "; rebuild it");
  };
  if (!ntx::page_offset_ok(offset, file_size_)) throw bad("is outside the file");
  unsigned char raw[kPageSize];
  if (ntx::read_up_to(fd_, raw, kPageSize, offset, path_) < kPageSize) throw bad("is cut short");
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  const int max = hdr_.max_items;
  const int n = count_of(raw);
  if (n > max) throw bad("holds " + std::to_string(n) + " keys, more than " + std::to_string(max));
  // Checked in its canonical form before it takes a slot: a page refused is not cached.
  unsigned char canon[kPageSize];
  put_u16(canon, static_cast<std::uint32_t>(n));
  canonical_offsets(canon, max, g);
  bool in_place = true;  // items in order where we put them (our pages): copied at once
  for (int i = 0; i <= n; ++i) {
    const std::size_t at = get_u16(raw + 2 + 2 * static_cast<std::size_t>(i));
    if (at < ntx::items_base(max) || at + g.item_size > kPageSize) {
      throw bad("has item " + std::to_string(i) + " at " + std::to_string(at) + ", outside its item area");
    }
    in_place = in_place && at == g.base + static_cast<std::size_t>(i) * g.item_size;
  }
  if (in_place) {
    std::memcpy(item_of(canon, g, 0), item_of(raw, g, 0), static_cast<std::size_t>(n + 1) * g.item_size);
  } else {
    for (int i = 0; i <= n; ++i) {
      std::memcpy(item_of(canon, g, i), raw + get_u16(raw + 2 + 2 * static_cast<std::size_t>(i)), g.item_size);
    }
  }
  unsigned char* const used_end = item_of(canon, g, n + 1);
  std::memset(used_end, 0, static_cast<std::size_t>(canon + kPageSize - used_end));
  const bool leaf = child_of(canon, g, 0) == 0;
  for (int i = 0; i <= n; ++i) {
    const std::uint32_t c = child_of(canon, g, i);
    if (leaf ? c != 0 : !ntx::page_offset_ok(c, file_size_)) {
      throw bad("has child pointer " + std::to_string(c) + " that is " + (leaf ? "not 0 in a leaf" : "outside the file"));
    }
  }
  // Keys in order by their bytes (equal keys out of record order are another
  // program's way, and are found; see find_entry()).
  for (int i = 1; i < n; ++i) {
    if (std::memcmp(item_of(canon, g, i - 1) + 8, item_of(canon, g, i) + 8, g.key_size) > 0) {
      throw bad("has keys out of order (item " + std::to_string(i) + ")");
    }
  }
  Page* page = take_slot(offset);
  std::memcpy(page->raw, canon, kPageSize);
  page->disk_count = n;
  return page;
}

// Drops every cached page (the file changed, or an update failed). The slots stay
// for the pages read next.
void NtxIndex::reset_cache() {
  free_slots_.clear();
  for (std::size_t s = slots_.size(); s-- > 0;) {
    Page* p = slots_[s].get();
    if (p->offset != 0) page_of_[p->offset / kPageSize] = nullptr;
    p->offset = 0;
    p->dirty = p->fresh = p->freed = p->gives = p->ref = false;
    free_slots_.push_back(static_cast<std::uint32_t>(s));
  }
  hand_ = 0;
  dirty_.clear();
  freed_.clear();
  took_free_ = false;
  ++epoch_;
  path_valid_ = false;
}

}  // namespace xb
