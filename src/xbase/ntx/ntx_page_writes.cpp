// How an NtxIndex writes an update: the pages it changes, the pages it takes
// from the free list (checked whole before the first is taken) or adds at the
// end of the file, the pages it frees, and the order of the writes that leaves
// the tree whole should the process die after any of them.
#include "xbase/ntx/ntx_index.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "xbase/ntx/ntx_index_internal.hpp"

namespace xb {

// `depth` is the page's level in the tree the update works on (root 0); flush()
// orders the writes by it.
void NtxIndex::mark_dirty(Page* page, int depth) {
  if (!page->dirty) {
    page->dirty = true;
    dirty_.push_back(page);
  }
  page->depth = depth;
}

namespace {
NtxError free_list_fault(const std::string& path, const std::string& why) {
  return NtxError(NtxError::Kind::needs_rebuild, "index " + path + ": the free list " + why + "; rebuild it");
}
}  // namespace

// The bytes of the page at `offset` as a page of the free list: the cached copy,
// else the file's, read into `raw` (zeros past the end of the file).
const unsigned char* NtxIndex::free_page_bytes(std::uint32_t offset, unsigned char* raw) const {
  if (const Page* c = cached(offset)) return c->raw;
  if (ntx::read_up_to(fd_, raw, kPageSize, offset, path_) < kPageSize) std::memset(raw, 0, kPageSize);
  return raw;
}

// The whole free list, before the first page is taken from it since the header
// was read: no page on it twice (a list that runs in a circle hands out, sooner
// or later, a page it already handed out, which by then holds keys), none the
// root, each looking free. A next offset that is not a page of the file ends the
// list, as it does when a page is taken. Our own updates keep the list whole
// (they take from its head and put freed pages in front), so it is walked again
// only once the header has been read again.
void NtxIndex::check_free_list() {
  std::vector<bool> seen(file_size_ / kPageSize + 1, false);
  for (std::uint32_t offset = hdr_.free_page; offset != 0;) {
    const auto at = [&] { return "page at " + std::to_string(offset); };
    if (offset == hdr_.root) throw free_list_fault(path_, "names the root " + at());
    if (seen[offset / kPageSize]) throw free_list_fault(path_, "runs in a circle (back to the " + at() + ")");
    seen[offset / kPageSize] = true;
    unsigned char raw[kPageSize];
    const unsigned char* src = free_page_bytes(offset, raw);
    if (!looks_free(src, hdr_.max_items)) {
      throw free_list_fault(path_, "names the " + at() + ", which holds keys (a page in use)");
    }
    const std::uint32_t next = next_free_of(src);
    offset = ntx::page_offset_ok(next, file_size_) ? next : 0;
  }
  free_checked_ = true;
}

// A page for the update running: the head of the free list, or else a page past
// the end of the file. A page taken from the list must look free and be neither
// the root nor a page this update took or freed already; otherwise the list
// names a page in use or runs in a circle, and using it would destroy entries.
// The first page taken since the header was read has the whole list checked
// first (check_free_list()).
NtxIndex::Page* NtxIndex::new_page() {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  std::uint32_t offset = 0;
  if (hdr_.free_page != 0) {
    if (!free_checked_) check_free_list();
    offset = hdr_.free_page;
    const auto bad = [&](const std::string& why) { return free_list_fault(path_, why); };
    const auto at = [&] { return "page at " + std::to_string(offset); };
    if (offset == hdr_.root) throw bad("names the root " + at());
    if (const Page* c = cached(offset)) {
      if (c->fresh) throw bad("runs in a circle (back to the " + at() + ")");
      if (c->freed) throw bad("names the " + at() + ", which is in use");
    }
    unsigned char raw[kPageSize];
    const unsigned char* src = free_page_bytes(offset, raw);
    if (!looks_free(src, hdr_.max_items)) throw bad("names the " + at() + ", which holds keys (a page in use)");
    std::uint32_t next = next_free_of(src);
    if (next == offset) throw bad("runs in a circle (the " + at() + " names itself)");
    if (next != 0 && !ntx::page_offset_ok(next, file_size_)) next = 0;  // not a page of the file: the list ends here
    hdr_.free_page = next;
    took_free_ = true;
  } else {
    const std::uint64_t end = (file_size_ + kPageSize - 1) / kPageSize * kPageSize;
    if (end + kPageSize > UINT32_MAX) throw NtxError(NtxError::Kind::io, "index " + path_ + " is full (4 GB)");
    offset = static_cast<std::uint32_t>(end);
    file_size_ = end + kPageSize;
  }
  Page* p = cached(offset);
  if (p == nullptr) p = take_slot(offset);
  p->used = op_;
  p->ref = true;
  std::memset(p->raw, 0, kPageSize);
  canonical_offsets(p->raw, hdr_.max_items, g);
  p->fresh = true;
  p->freed = false;
  p->gives = false;
  p->disk_count = 0;
  mark_dirty(p, 0);
  return p;
}

// A page leaves the tree. It becomes a free page in memory now; it is written as
// one, and linked into the free list, only when the update is written (flush()),
// and it is not reused before.
void NtxIndex::free_page(Page* page) {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  std::memset(page->raw, 0, kPageSize);
  canonical_offsets(page->raw, hdr_.max_items, g);
  if (!page->freed) {
    page->freed = true;
    freed_.push_back(page);
  }
}

// Writes the changes of an update: the changed pages and the header, with both
// update counters bumped, in one write of header bytes 2 to 1023 (the bytes
// between the counters as they were read).
//
// One page (no split, no merge: the root and the free list stay): the header
// first, then the page. Should the page write fail, or the process die before
// it, the file keeps the old tree under new counters, which only makes the other
// stations read their pages again.
//
// Several pages are written so that a process killed after any write leaves
// every entry that was in the tree still in it (at worst twice, or out of
// order) and the free list naming no page in use. An entry that moves goes to
// its new page before it leaves its old one:
//   1. the pages new in this update (in no tree yet, so unseen until linked);
//   2. the pages whose key count grew or stayed, the deepest first (a key that
//      comes down from a parent reaches the child before it leaves the parent),
//      but for a full page that gave keys to a sibling (`gives`), which may have
//      kept its count;
//   3. the header (a new root is complete before the header names it; an old
//      root is cut only after the header names its successor);
//   4. the pages whose key count shrank, and those that gave keys to a
//      sibling, the highest first (the key a split sends up is in the parent
//      before it leaves the child; the keys a full page gives are in its
//      sibling and its parent before they leave it);
//   5. the pages freed by this update, as free pages, now that nothing written
//      names them; then the header again, linking them into the free list.
// When pages were taken from the free list, the header is written first, with
// the list past them and the root as it was: the list lets go of them before
// they are overwritten (they are lost to the list should the process die before
// the update ends; a rebuild recovers them). Step 3 is then needed only when the
// root changes.
// The callers keep each update to one such group: an update whose moves would
// need two pages written each before the other is written in two (see
// remove_entry() and replace()).
void NtxIndex::flush() {
  if (dirty_.empty() && freed_.empty()) return;
  wrote_ = true;
  const std::uint32_t disk_root = get_u32(head_.data() + ntx::kOffRoot);
  // Pages changed in place or added at the end of the file, root and free list
  // as they were, with the counters already moved since this station took the
  // write lock: the header stays as it is. No other station has read the file
  // since, and each will see the counters moved when it next takes the lock.
  // The pages go in the order below, which is the same without the header.
  const bool pages_only = bumped_ && freed_.empty() && !took_free_ && hdr_.root == disk_root &&
                          hdr_.free_page == get_u32(head_.data() + ntx::kOffFreePage);
  if (pages_only && dirty_.size() == 1 && !dirty_[0]->fresh) {
    write_page(dirty_[0]);
    dirty_.clear();
    return;
  }
  if (!pages_only) {
    hdr_.version = static_cast<std::uint16_t>(hdr_.version + 1);
    hdr_.wide_version = ntx::next_wide(hdr_.wide_version, hdr_.version);
    put_u16(head_.data() + ntx::kOffVersion, hdr_.version);
    put_u32(head_.data() + ntx::kOffRoot, hdr_.root);
    put_u32(head_.data() + ntx::kOffFreePage, hdr_.free_page);
    ntx::put_u64(head_.data() + ntx::kOffWideVersion, hdr_.wide_version);
  }
  const auto write_head = [&] {
    ntx::write_all(fd_, head_.data() + ntx::kOffVersion, ntx::kOffWideVersion + 8 - ntx::kOffVersion,
                   ntx::kOffVersion, path_);
    bumped_ = true;
  };
  if (dirty_.size() == 1 && freed_.empty() && !dirty_[0]->fresh) {
    write_head();
    write_page(dirty_[0]);
    dirty_.clear();
    return;
  }
  fresh_.clear();
  grown_.clear();
  shrunk_.clear();
  for (Page* p : dirty_) {
    if (p->freed) continue;
    if (p->fresh) {
      fresh_.push_back(p);
    } else if (count_of(p->raw) >= p->disk_count && !p->gives) {
      grown_.push_back(p);
    } else {
      shrunk_.push_back(p);
    }
  }
  // A few pages each: sorted in place, equal depths kept in the order first changed.
  const auto sort_by_depth = [](std::vector<Page*>& pages, bool deepest_first) {
    for (std::size_t i = 1; i < pages.size(); ++i) {
      Page* p = pages[i];
      std::size_t j = i;
      for (; j > 0 && (deepest_first ? pages[j - 1]->depth < p->depth : pages[j - 1]->depth > p->depth); --j) {
        pages[j] = pages[j - 1];
      }
      pages[j] = p;
    }
  };
  sort_by_depth(grown_, true);
  sort_by_depth(shrunk_, false);
  // Pages taken from the free list: the header lets go of them first (naming the
  // old root still, when a new one is among them).
  const bool new_root = hdr_.root != disk_root;
  if (took_free_) {
    put_u32(head_.data() + ntx::kOffRoot, disk_root);
    write_head();
    put_u32(head_.data() + ntx::kOffRoot, hdr_.root);
  }
  for (Page* p : fresh_) write_page(p);
  for (Page* p : grown_) write_page(p);
  if ((!took_free_ || new_root) && !pages_only) write_head();
  for (Page* p : shrunk_) write_page(p);
  dirty_.clear();
  took_free_ = false;
  if (freed_.empty()) return;
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  for (std::size_t i = 0; i < freed_.size(); ++i) {
    Page* p = freed_[i];
    put_u32(item_of(p->raw, g, 0), i + 1 < freed_.size() ? freed_[i + 1]->offset : hdr_.free_page);
    write_page(p);
  }
  hdr_.free_page = freed_.front()->offset;
  put_u32(head_.data() + ntx::kOffFreePage, hdr_.free_page);
  freed_.clear();
  write_head();
}

// One page to its place in the file, then known as on disk.
void NtxIndex::write_page(Page* page) {
  ntx::write_all(fd_, page->raw, kPageSize, page->offset, path_);
  page->dirty = false;
  page->fresh = false;
  page->freed = false;
  page->gives = false;
  page->disk_count = count_of(page->raw);
}

}  // namespace xb
