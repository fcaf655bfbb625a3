// Opening NTX index files, the index lock and the freshness of what this
// station holds of the file (the header read again when another station
// changed it), the holds, and the walks of the tree: its paths and the cursor.
// The page cache, the writing of an update, the updates, the rebuild and the
// whole check have files of their own beside this one.
//
// A path is the list of pages from the root down to a position: on every step
// but the last, `index` is the child taken; on the last, the item. A position
// whose index is at the end of its page stands for the first entry after that
// page, which is the key of the nearest step above whose index is not at its
// page's end (normalize()).

#include "xbase/ntx/ntx_index.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "xbase/ntx/ntx_index_internal.hpp"

namespace xb {

namespace {

constexpr int kMaxHeight = 32;                // far above any real tree (62^5 keys is 900 million)

int compare_entry(const unsigned char* item, const char* key, std::size_t key_size, std::uint32_t recno) {
  const int r = std::memcmp(item + 8, key, key_size);
  if (r != 0) return r;
  const std::uint32_t rn = get_u32(item + 4);
  return rn < recno ? -1 : (rn > recno ? 1 : 0);
}

}  // namespace

// ---- Opening and closing ----------------------------------------------------------------------

NtxIndex NtxIndex::open_fd(const std::string& path, NtxOpenMode mode, bool create) {
  NtxIndex ix;
  ix.path_ = path;
  ix.mode_ = mode;
  const sys::FileOps& ops = sys::file_ops();
  const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0);
  ix.fd_ = ops.open(path.c_str(), flags, 0666);
  if (ix.fd_ < 0) {
    const int e = errno;
    if (e == ENOENT) throw NtxError(NtxError::Kind::not_found, "index " + path + " does not exist");
    throw NtxError(NtxError::Kind::io, "index " + path + ": cannot open: " + std::strerror(e), e);
  }
  const int how = (mode == NtxOpenMode::shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  while (ops.flock(ix.fd_, how) != 0) {
    const int e = errno;
    if (e == EINTR) continue;
    if (e == EWOULDBLOCK) {
      throw NtxError(NtxError::Kind::locked, "index " + path + " is in use by another station");
    }
    throw NtxError(NtxError::Kind::io, "index " + path + ": cannot lock: " + std::strerror(e), e);
  }
  if (mode == NtxOpenMode::shared) ix.lock_.bind(ix.fd_, ntx::kLockOffset);
  ix.reader_.attach(ix.fd_);
  return ix;
}

NtxIndex NtxIndex::open(const std::string& path, NtxOpenMode mode, const NtxKeySpec& expected) {
  NtxIndex ix = open_fd(path, mode, false);
  ix.spec_ = expected;
  ix.reading([&] {
    if (ix.mode_ == NtxOpenMode::exclusive) ix.load_header();  // reading() loads it only when shared
    return true;
  });
  return ix;
}

// Lets go of the file: the lock begin_rebuild() took, then the descriptor (which
// drops the flock and every byte lock of this description, unless a child
// process shares it: hence the explicit unlock).
void NtxIndex::release() {
  reader_.detach();
  if (fd_ < 0) return;
  lock_.unbind();  // also a lock kept past the last operation
  rebuild_held_ = false;
  sys::file_ops().close(fd_);
  fd_ = -1;
}

NtxIndex::NtxIndex(NtxIndex&& other) noexcept { *this = std::move(other); }

NtxIndex& NtxIndex::operator=(NtxIndex&& other) noexcept {
  if (this == &other) return *this;
  release();
  path_ = std::move(other.path_);
  spec_ = std::move(other.spec_);
  mode_ = other.mode_;
  fd_ = std::exchange(other.fd_, -1);
  lock_ = std::move(other.lock_);
  reader_ = std::move(other.reader_);
  hdr_ = std::move(other.hdr_);
  head_ = other.head_;
  file_size_ = other.file_size_;
  height_ = other.height_;
  base_ = other.base_;
  slots_ = std::move(other.slots_);
  page_of_ = std::move(other.page_of_);
  free_slots_ = std::move(other.free_slots_);
  hand_ = other.hand_;
  op_ = other.op_;
  dirty_ = std::move(other.dirty_);
  freed_ = std::move(other.freed_);
  fresh_ = std::move(other.fresh_);
  grown_ = std::move(other.grown_);
  shrunk_ = std::move(other.shrunk_);
  took_free_ = other.took_free_;
  free_checked_ = other.free_checked_;
  wrote_ = other.wrote_;
  bumped_ = other.bumped_;
  epoch_ = other.epoch_;
  hold_depth_ = other.hold_depth_;
  hold_write_ = other.hold_write_;
  rebuild_held_ = std::exchange(other.rebuild_held_, false);
  cur_key_ = std::move(other.cur_key_);
  cur_recno_ = other.cur_recno_;
  at_eof_ = other.at_eof_;
  at_bof_ = other.at_bof_;
  trail_ = std::move(other.trail_);
  path_valid_ = other.path_valid_;
  path_epoch_ = other.path_epoch_;
  work_ = std::move(other.work_);
  entry_ = std::move(other.entry_);
  spill_ = std::move(other.spill_);
  return *this;
}

NtxIndex::~NtxIndex() { release(); }

// ---- Locks and freshness ---------------------------------------------------------------------

// Takes the lock byte for an operation (or a hold); true when this station kept
// it since its last operation, so that nobody else can have changed the file.
bool NtxIndex::lock_byte(short type) {
  bool kept = false;
  if (const int e = lock_.take(type, &kept); e != 0) {
    throw NtxError(NtxError::Kind::io, "index " + path_ + ": cannot lock: " + std::strerror(e), e);
  }
  return kept;
}

// One try of the lock: false, with no lock held, while another station holds it.
bool NtxIndex::try_lock_byte(short type) {
  bool kept = false;
  const int e = lock_.try_take(type, &kept);
  if (e == EWOULDBLOCK) return false;
  if (e != 0) throw NtxError(NtxError::Kind::io, "index " + path_ + ": cannot lock: " + std::strerror(e), e);
  return true;
}

// The operation (or hold) ended: the lock may be kept for the next ones.
void NtxIndex::unlock_byte() { lock_.done(); }

// The lock goes now: the object is done with, or the rebuild that held it ended.
void NtxIndex::let_go() { lock_.release(); }

// Compares the header with what we last saw; any change made by another station
// (either update counter, root, free list) drops our cached pages. The 16-bit
// counter alone would miss exactly 65,536 updates; the wide one moves with every
// update we write, and other programs move the 16-bit one while they leave the
// wide one as it is. One read from the counter to the wide counter, through the
// mapped header page where there is one (a file cut shorter than its header
// reads as zeros there, which no good header holds: load_header() judges it).
void NtxIndex::refresh() {
  constexpr std::size_t kFrom = ntx::kOffVersion;
  constexpr std::size_t kTo = ntx::kOffWideVersion + 8;
  unsigned char head[kTo - kFrom];
  if (!reader_.read_head(kFrom, head, sizeof head) &&
      ntx::read_up_to(fd_, head, sizeof head, kFrom, path_) < sizeof head) {
    throw NtxError(NtxError::Kind::needs_rebuild, "index " + path_ + " is shorter than its header; rebuild it");
  }
  if (get_u16(head + ntx::kOffVersion - kFrom) == hdr_.version &&
      ntx::get_u64(head + ntx::kOffWideVersion - kFrom) == hdr_.wide_version &&
      get_u32(head + ntx::kOffRoot - kFrom) == hdr_.root &&
      get_u32(head + ntx::kOffFreePage - kFrom) == hdr_.free_page && hdr_.root != 0) {
    return;
  }
  load_header();
}

void NtxIndex::load_header() {
  reset_cache();
  struct stat st {};
  if (sys::file_ops().fstat(fd_, &st) != 0) {
    const int e = errno;
    throw NtxError(NtxError::Kind::io, "index " + path_ + ": cannot stat: " + std::strerror(e), e);
  }
  file_size_ = static_cast<std::uint64_t>(st.st_size);
  const auto bad = [&](const std::string& why) {
    hdr_.root = 0;  // never trusted again until a good header is read
    return NtxError(NtxError::Kind::needs_rebuild, "index " + path_ + ": " + why + "; rebuild it");
  };
  unsigned char page[kPageSize];
  if (file_size_ < kPageSize || ntx::read_up_to(fd_, page, kPageSize, 0, path_) < kPageSize) {
    throw bad("file too short (" + std::to_string(file_size_) + " bytes)");
  }
  ntx::Header h = ntx::Header::decode(page);
  // Read under the index lock, a root offset of 0 is the mark of a rebuild that
  // began and never ended (a rebuild running holds the write lock until done).
  if (h.signature == ntx::kSignature && h.root == 0) throw bad("being rebuilt and left unfinished");
  if (file_size_ < 2 * kPageSize) throw bad("file too short (" + std::to_string(file_size_) + " bytes)");
  if (auto fault = h.fault(file_size_)) throw bad(*fault);
  if (h.key_size != spec_.key_size) {
    throw bad("key size " + std::to_string(h.key_size) + ", expected " + std::to_string(spec_.key_size));
  }
  if (h.decimals != spec_.decimals) {
    throw bad("key decimals " + std::to_string(h.decimals) + ", expected " + std::to_string(spec_.decimals));
  }
  if (!ntx::same_key_expression(h.expression, spec_.expression)) {
    throw bad("key \"" + h.expression + "\", expected \"" + spec_.expression + "\"");
  }
  hdr_ = h;
  std::memcpy(head_.data(), page, kPageSize);
  base_ = ntx::items_base(h.max_items);
  free_checked_ = false;
  try {
    height_ = find_height();
  } catch (...) {
    hdr_.root = 0;
    throw;
  }
}

// After an update that wrote: a file whose last name was removed while we had
// it open took the writes where no station will look again. The lock goes first
// (also a caller's hold: the object is done with), then the error.
void NtxIndex::check_linked() {
  struct stat st {};
  if (sys::file_ops().fstat(fd_, &st) != 0) {
    const int e = errno;
    throw NtxError(NtxError::Kind::io, "index " + path_ + ": cannot stat: " + std::strerror(e), e);
  }
  if (st.st_nlink != 0) return;
  if (mode_ == NtxOpenMode::shared) let_go();
  throw NtxError(NtxError::Kind::gone, "index " + path_ + " was deleted while open; it must be opened again");
}

NtxIndex::Hold::~Hold() {
  if (index_ == nullptr) return;
  if (--index_->hold_depth_ == 0 && index_->mode_ == NtxOpenMode::shared) index_->unlock_byte();
}

// The first hold takes the lock (in a shared open) and brings the cached pages
// up to date; nested holds only count.
NtxIndex::Hold NtxIndex::begin_hold(bool write) {
  if (rebuild_held_) {
    throw NtxError(NtxError::Kind::usage, "index " + path_ + " is being rebuilt: only rebuild() may follow");
  }
  if (hold_depth_ == 0) {
    ++op_;
    const bool kept = mode_ == NtxOpenMode::shared && lock_byte(write ? F_WRLCK : F_RDLCK);
    if (mode_ == NtxOpenMode::shared && !kept) bumped_ = false;
    if (mode_ == NtxOpenMode::shared && (!kept || hdr_.root == 0)) {
      try {
        refresh();
      } catch (...) {
        let_go();
        throw;
      }
    }
    hold_write_ = write;
  } else if (write && !hold_write_) {
    throw NtxError(NtxError::Kind::usage, "index " + path_ + ": write hold inside a read hold");
  }
  ++hold_depth_;
  return Hold(this);
}

NtxIndex::Hold NtxIndex::hold_read() { return begin_hold(false); }

NtxIndex::Hold NtxIndex::hold_write() { return begin_hold(true); }

// The number of levels, found down the leftmost children.
int NtxIndex::find_height() {
  std::uint32_t offset = hdr_.root;
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  for (int h = 1; h <= kMaxHeight; ++h) {
    Page* p = load(offset);
    if (leaf_page(p->raw, g)) return h;
    offset = child_of(p->raw, g, 0);
  }
  throw NtxError(NtxError::Kind::needs_rebuild, "index " + path_ + ": tree deeper than " +
                                                    std::to_string(kMaxHeight) + " levels; rebuild it");
}

// ---- Paths -------------------------------------------------------------------------------------

void NtxIndex::push(std::vector<Step>& path, std::uint32_t offset, int index) {
  const std::size_t depth = path.size() + 1;
  const auto bad = [&](const std::string& why) {
    return NtxError(NtxError::Kind::needs_rebuild,
                    "index " + path_ + ": page at " + std::to_string(offset) + " " + why + "; rebuild it");
  };
  if (depth > static_cast<std::size_t>(height_)) throw bad("lies deeper than the leaves");
  Page* p = load(offset);
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  const bool leaf = leaf_page(p->raw, g);
  if (leaf != (depth == static_cast<std::size_t>(height_))) throw bad("is at the wrong depth");
  if (depth > 1 && count_of(p->raw) == 0) throw bad("is an empty page inside the tree");
  path.push_back(Step{offset, index, p});
}

// On the way down, every page's keys must lie between the keys of the parents'
// items on either side of the way taken (by key bytes; equal keys may stand on
// either side): `low` and `high`, the nearest such keys (null: none on that
// side). A page outside them holds entries a search cannot find where they are,
// a walk would list them out of order (a leaf named twice by its parent: its
// entries twice, its sibling's never), and an update there would make it worse.
void NtxIndex::check_within(const Step& step, const unsigned char* low, const unsigned char* high) const {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  unsigned char* raw = step.page->raw;
  const int n = count_of(raw);
  if (n > 0 && ((low != nullptr && std::memcmp(item_of(raw, g, 0) + 8, low, g.key_size) < 0) ||
                (high != nullptr && std::memcmp(item_of(raw, g, n - 1) + 8, high, g.key_size) > 0))) {
    throw NtxError(NtxError::Kind::needs_rebuild, "index " + path_ + ": page at " + std::to_string(step.offset) +
                                                      " has keys outside those of its parent page; rebuild it");
  }
}

// The nearest keys on either side of the way down from the last step of `path`
// (its index being the child taken), for check_within().
void NtxIndex::bounds_below(const std::vector<Step>& path, const unsigned char** low,
                            const unsigned char** high) const {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  *low = nullptr;
  *high = nullptr;
  for (std::size_t i = path.size(); i-- > 0 && (*low == nullptr || *high == nullptr);) {
    unsigned char* raw = path[i].page->raw;
    const int c = path[i].index;
    if (*low == nullptr && c > 0) *low = item_of(raw, g, c - 1) + 8;
    if (*high == nullptr && c < count_of(raw)) *high = item_of(raw, g, c) + 8;
  }
}

void NtxIndex::descend(std::vector<Step>& path, std::string_view key, std::uint32_t recno, Compare how) {
  path.clear();
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  std::uint32_t offset = hdr_.root;
  const unsigned char* low = nullptr;   // key bytes of the item left of the way down, if any
  const unsigned char* high = nullptr;  // and right of it
  for (;;) {
    push(path, offset, 0);
    check_within(path.back(), low, high);
    Page* p = path.back().page;
    int lo = 0;
    int hi = count_of(p->raw);
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      const unsigned char* it = item_of(p->raw, g, mid);
      const int r = how == Compare::prefix ? std::memcmp(it + 8, key.data(), key.size())
                                           : compare_entry(it, key.data(), g.key_size, recno);
      if (r < 0) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    path.back().index = lo;
    if (leaf_page(p->raw, g)) return;
    if (lo > 0) low = item_of(p->raw, g, lo - 1) + 8;
    if (lo < count_of(p->raw)) high = item_of(p->raw, g, lo) + 8;
    offset = child_of(p->raw, g, lo);
  }
}

bool NtxIndex::normalize(std::vector<Step>& path) {
  while (!path.empty() && path.back().index >= count_of(path.back().page->raw)) path.pop_back();
  return !path.empty();
}

// Down the first children from `offset`, the child of the path's last step (or
// the root, on an empty path), each page checked against its parents' keys.
void NtxIndex::descend_leftmost(std::vector<Step>& path, std::uint32_t offset) {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  const unsigned char* low = nullptr;
  const unsigned char* high = nullptr;
  bounds_below(path, &low, &high);
  for (;;) {
    push(path, offset, 0);
    check_within(path.back(), low, high);
    Page* p = path.back().page;
    if (leaf_page(p->raw, g)) return;
    if (count_of(p->raw) > 0) high = item_of(p->raw, g, 0) + 8;
    offset = child_of(p->raw, g, 0);
  }
}

// Leaves the path on the last entry below `offset` (index -1 only for an empty
// root); the pages checked as descend_leftmost() checks them.
void NtxIndex::descend_rightmost(std::vector<Step>& path, std::uint32_t offset) {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  const unsigned char* low = nullptr;
  const unsigned char* high = nullptr;
  bounds_below(path, &low, &high);
  for (;;) {
    push(path, offset, 0);
    check_within(path.back(), low, high);
    Page* p = path.back().page;
    const int n = count_of(p->raw);
    if (leaf_page(p->raw, g)) {
      path.back().index = n - 1;
      return;
    }
    path.back().index = n;
    if (n > 0) low = item_of(p->raw, g, n - 1) + 8;
    offset = child_of(p->raw, g, n);
  }
}

bool NtxIndex::step_forward(std::vector<Step>& path) {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  Page* p = path.back().page;
  if (leaf_page(p->raw, g)) {
    ++path.back().index;
  } else {
    const int i = ++path.back().index;
    descend_leftmost(path, child_of(p->raw, g, i));
  }
  return normalize(path);
}

bool NtxIndex::step_back(std::vector<Step>& path) {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  Page* p = path.back().page;
  if (!leaf_page(p->raw, g)) {
    descend_rightmost(path, child_of(p->raw, g, path.back().index));
    return true;
  }
  if (path.back().index > 0) {
    --path.back().index;
    return true;
  }
  path.pop_back();
  while (!path.empty()) {
    if (path.back().index > 0) {
      --path.back().index;
      return true;
    }
    path.pop_back();
  }
  return false;
}

// Leaves `path` on the entry (key, recno). Equal keys are normally in recno
// order; should another program have left them otherwise, the run of equal
// keys is searched.
bool NtxIndex::find_entry(std::vector<Step>& path, std::string_view key, std::uint32_t recno) {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  const auto here = [&] { return item_of(path.back().page->raw, g, path.back().index); };
  descend(path, key, recno, Compare::entry);
  if (normalize(path) && compare_entry(here(), key.data(), g.key_size, recno) == 0) return true;
  // Not where (key, record number) order puts it: a file whose equal keys are
  // not in record order. Walk the run of equal keys.
  descend(path, key, 0, Compare::prefix);
  if (!normalize(path)) return false;
  // Each step moves to a later entry of a tree whose pages are checked as they
  // are read; the bound only stops a walk through a damaged tree.
  const std::uint64_t bound = (file_size_ / kPageSize + 1) * (static_cast<std::uint64_t>(hdr_.max_items) + 1);
  for (std::uint64_t steps = 0; std::memcmp(here() + 8, key.data(), g.key_size) == 0; ++steps) {
    if (get_u32(here() + 4) == recno) return true;
    if (steps > bound) {
      throw NtxError(NtxError::Kind::needs_rebuild, "index " + path_ + ": endless run of equal keys; rebuild it");
    }
    if (!step_forward(path)) return false;
  }
  return false;
}

// ---- Cursor ------------------------------------------------------------------------------------

// Makes trail_ stand on the cursor's entry, finding it again when the pages
// changed; `after` means the entry is gone and trail_ is on the entry after it.
NtxIndex::Find NtxIndex::ensure_path() {
  if (path_valid_ && path_epoch_ == epoch_) {
    for (const Step& step : trail_) step.page->used = op_;  // in use again: not to be put out
    return Find::exact;
  }
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  descend(trail_, key(), cur_recno_, Compare::entry);
  if (!normalize(trail_)) {
    path_valid_ = false;
    return Find::none;
  }
  path_valid_ = true;
  path_epoch_ = epoch_;
  const unsigned char* it = item_of(trail_.back().page->raw, g, trail_.back().index);
  return compare_entry(it, cur_key_.data(), g.key_size, cur_recno_) == 0 ? Find::exact : Find::after;
}

void NtxIndex::set_current_from_path() {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  const unsigned char* it = item_of(trail_.back().page->raw, g, trail_.back().index);
  cur_key_.assign(it + 8, it + 8 + g.key_size);
  cur_recno_ = get_u32(it + 4);
  at_eof_ = false;
  path_valid_ = true;
  path_epoch_ = epoch_;
}

void NtxIndex::set_eof() {
  at_eof_ = true;
  path_valid_ = false;
}

bool NtxIndex::position_first(std::string_view prefix, bool soft) {
  return reading([&] {
    const std::string_view p = prefix.substr(0, std::min<std::size_t>(prefix.size(), hdr_.key_size));
    at_bof_ = false;
    descend(trail_, p, 0, Compare::prefix);
    if (!normalize(trail_)) {
      set_eof();
      return false;
    }
    set_current_from_path();
    const bool found = std::memcmp(cur_key_.data(), p.data(), p.size()) == 0;
    if (!found && !soft) set_eof();
    return found;
  });
}

bool NtxIndex::seek(std::string_view prefix) { return position_first(prefix, false); }

bool NtxIndex::seek_soft(std::string_view prefix) { return position_first(prefix, true); }

bool NtxIndex::seek_entry(std::string_view key, std::uint32_t recno) {
  check_key(key);
  return reading([&] {
    const Geo g{base_, hdr_.item_size, hdr_.key_size};
    at_bof_ = false;
    descend(trail_, key, recno, Compare::entry);
    if (!normalize(trail_)) {
      set_eof();
      return false;
    }
    set_current_from_path();
    return compare_entry(item_of(trail_.back().page->raw, g, trail_.back().index), key.data(), g.key_size, recno) == 0;
  });
}

bool NtxIndex::holds_entry(std::string_view key, std::uint32_t recno) {
  check_key(key);
  return reading([&] { return find_entry(work_, key, recno); });
}

bool NtxIndex::go_top() {
  return reading([&] {
    trail_.clear();
    descend_leftmost(trail_, hdr_.root);
    if (!normalize(trail_)) {
      set_eof();
      at_bof_ = true;
      return false;
    }
    set_current_from_path();
    at_bof_ = false;
    return true;
  });
}

bool NtxIndex::go_bottom() {
  return reading([&] {
    trail_.clear();
    descend_rightmost(trail_, hdr_.root);
    if (trail_.back().index < 0) {
      set_eof();
      at_bof_ = true;
      return false;
    }
    set_current_from_path();
    at_bof_ = false;
    return true;
  });
}

// A step of a walk goes from one entry to the next in the order of keys: the key
// it lands on is not below the one it started from (forward) nor above it (back),
// both read under the lock the step holds (a key seen before the lock was last
// taken may have changed since). Equal keys may come in any order of record
// numbers. A step that goes against the order has met a damaged tree. A step
// inside one page needs no comparison: the page's keys were checked in order
// when it was read (load()), and our own updates keep them so.
void NtxIndex::check_step(const unsigned char* from, bool forward) const {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  const Step& at = trail_.back();
  const int r = std::memcmp(item_of(at.page->raw, g, at.index) + 8, from, g.key_size);
  if (forward ? r < 0 : r > 0) {
    throw NtxError(NtxError::Kind::needs_rebuild, "index " + path_ + ": page at " + std::to_string(at.offset) +
                                                      " holds a key " + (forward ? "below" : "above") +
                                                      " the one before it in a walk; rebuild it");
  }
}

bool NtxIndex::next() {
  if (at_eof_) return false;
  return reading([&] {
    at_bof_ = false;
    const Find f = ensure_path();
    // The step starts from the cursor's entry, found again as it is (no step when it is gone).
    const Page* from = f == Find::exact ? trail_.back().page : nullptr;
    if (f == Find::none || (f == Find::exact && !step_forward(trail_))) {
      set_eof();
      return false;
    }
    if (from != nullptr && trail_.back().page != from) {
      check_step(reinterpret_cast<const unsigned char*>(cur_key_.data()), true);
    }
    set_current_from_path();
    return true;
  });
}

bool NtxIndex::prev() {
  if (at_eof_) return go_bottom();
  bool at_top = false;
  const bool moved = reading([&] {
    const Find f = ensure_path();
    if (f == Find::none) {
      // The entry is gone and nothing follows it: the entry before it is the last one.
      trail_.clear();
      descend_rightmost(trail_, hdr_.root);
      if (trail_.back().index < 0) {
        set_eof();
        at_bof_ = true;
        return false;
      }
      set_current_from_path();
      at_bof_ = false;
      return true;
    }
    // The entry the step starts from: the cursor's, or the one after it when it is gone.
    const Geo g{base_, hdr_.item_size, hdr_.key_size};
    Page* const page = trail_.back().page;
    const unsigned char* from = item_of(page->raw, g, trail_.back().index) + 8;
    if (step_back(trail_)) {
      if (trail_.back().page != page) check_step(from, false);
      set_current_from_path();
      at_bof_ = false;
      return true;
    }
    at_top = true;
    return false;
  });
  if (at_top) {
    go_top();
    at_bof_ = true;
  }
  return moved;
}

}  // namespace xb
