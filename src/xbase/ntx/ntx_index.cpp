// Opening, checking, navigating and updating NTX index files.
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

}  // namespace

// ---- Page helpers ---------------------------------------------------------------------------

namespace {

// Zeroes the items after the last one in use (item n), so that no stale bytes stay on disk.
void clear_after(unsigned char* raw, const Geo& g, int n, int max_items) {
  if (n < max_items) {
    std::memset(item_of(raw, g, n + 1), 0, static_cast<std::size_t>(max_items - n) * g.item_size);
  }
}

// Inserts the key of `entry` (recno + key bytes) at position pos of a page of n
// keys whose item area starts at `items`, with `right` as the child right of
// it; the child that was at pos stays left of the new key.
void insert_at(unsigned char* items, const Geo& g, int n, int pos, const unsigned char* entry,
               std::uint32_t right) {
  unsigned char* at = items + static_cast<std::size_t>(pos) * g.item_size;
  std::memmove(at + g.item_size, at, static_cast<std::size_t>(n + 1 - pos) * g.item_size);
  std::memcpy(at + 4, entry + 4, g.item_size - 4);  // the left child stays in place
  put_u32(at + g.item_size, right);
}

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

void NtxIndex::check_spec(const std::string& path, const NtxKeySpec& spec) {
  if (spec.key_size < 1 || spec.key_size > ntx::kMaxKeySize || spec.decimals < 0 ||
      (spec.decimals != 0 && spec.decimals >= spec.key_size) || spec.expression.empty() ||
      spec.expression.size() >= ntx::kExpressionSize || spec.expression.find('\0') != std::string::npos) {
    throw NtxError(NtxError::Kind::usage, "index " + path + ": bad key \"" + spec.expression + "\" of size " +
                                              std::to_string(spec.key_size));
  }
}

NtxIndex NtxIndex::create(const std::string& path, NtxOpenMode mode, const NtxKeySpec& spec, NtxBuilder& entries) {
  check_spec(path, spec);
  NtxIndex ix = open_fd(path, mode, true);
  ix.spec_ = spec;
  ix.rebuild(entries);
  return ix;
}

// The lock is taken before anything is written and kept: a station that opens
// the file meanwhile waits for it (the open reads the header under the read
// lock), and so does every update of another station. The header written here
// has root offset 0, which every reader refuses: should this station die before
// rebuild() ends, the next one to open the file rebuilds it.
NtxIndex NtxIndex::begin_rebuild(const std::string& path, NtxOpenMode mode, const NtxKeySpec& spec) {
  check_spec(path, spec);
  NtxIndex ix = open_fd(path, mode, true);
  ix.spec_ = spec;
  if (mode == NtxOpenMode::shared) ix.lock_byte(F_WRLCK);
  ix.rebuild_held_ = true;  // from here on the destructor releases the lock
  ix.mark_unfinished();
  return ix;
}

std::optional<NtxIndex> NtxIndex::try_claim(const std::string& path, const NtxKeySpec& spec) {
  check_spec(path, spec);
  std::optional<NtxIndex> ix;
  try {
    ix = open_fd(path, NtxOpenMode::shared, false);
  } catch (const NtxError& e) {
    if (e.kind() == NtxError::Kind::locked) return std::nullopt;
    throw;
  }
  ix->spec_ = spec;
  sys::LingeringLock::let_go_of_kept();
  if (!ix->try_lock_byte(F_WRLCK)) return std::nullopt;
  ix->rebuild_held_ = true;  // from here on the destructor releases the lock
  return ix;
}

void NtxIndex::mark_unfinished() {
  if (!rebuild_held_) throw NtxError(NtxError::Kind::usage, "index " + path_ + ": not claimed for a rebuild");
  ntx::Header h = ntx::Header::for_key(spec_.expression, spec_.key_size, spec_.decimals);
  next_counters(&h.version, &h.wide_version);
  h.root = 0;
  unsigned char page[kPageSize];
  h.encode(page);
  ntx::write_all(fd_, page, kPageSize, 0, path_);
  hdr_ = h;
  std::memcpy(head_.data(), page, kPageSize);
  base_ = ntx::items_base(h.max_items);
}

void NtxIndex::commit() {
  while (sys::file_ops().fsync(fd_) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    throw NtxError(NtxError::Kind::io, "index " + path_ + ": cannot flush to disk: " + std::strerror(err), err);
  }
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

// The counters a rebuild writes: the old header's + 1, so that every station
// holding the file sees the change; a file that is new (or not an index) starts
// afresh.
void NtxIndex::next_counters(std::uint16_t* version, std::uint64_t* wide) {
  unsigned char head[kPageSize];
  *version = 1;
  *wide = 0;
  const std::size_t got = ntx::read_up_to(fd_, head, sizeof head, 0, path_);
  if (got >= 4 && get_u16(head) == ntx::kSignature) {
    *version = static_cast<std::uint16_t>(get_u16(head + ntx::kOffVersion) + 1);
    *wide = ntx::next_wide(got == sizeof head ? ntx::get_u64(head + ntx::kOffWideVersion) : 0, *version);
  }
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

// ---- Updates -----------------------------------------------------------------------------------

void NtxIndex::check_key(std::string_view key) const {
  if (key.size() != hdr_.key_size) {
    throw NtxError(NtxError::Kind::usage, "index " + path_ + ": key of " + std::to_string(key.size()) +
                                              " bytes, the index has " + std::to_string(hdr_.key_size));
  }
}

void NtxIndex::insert(std::string_view key, std::uint32_t recno) {
  check_key(key);
  writing([&] {
    insert_entry(key, recno);
    return true;
  });
  path_valid_ = false;
}

bool NtxIndex::remove(std::string_view key, std::uint32_t recno) {
  check_key(key);
  const bool removed = writing([&] { return remove_entry(key, recno); });
  path_valid_ = false;
  return removed;
}

bool NtxIndex::replace(std::string_view old_key, std::string_view new_key, std::uint32_t recno) {
  check_key(old_key);
  check_key(new_key);
  if (old_key == new_key) {
    return reading([&] { return find_entry(work_, old_key, recno); });
  }
  // The new entry goes in first: should the process die between the two, the
  // record has both entries, never none. A split goes to disk on its own before
  // the removal (see flush()); the removal of a plain leaf entry shares the write.
  const bool removed = writing([&] {
    insert_entry(new_key, recno);
    if (dirty_.size() > 1) flush();
    return remove_entry(old_key, recno);
  });
  path_valid_ = false;
  return removed;
}

// The entry goes into its leaf. A full page first shares its keys with a sibling
// that has room (share_with_sibling()); only when neither has room does it split
// in two around its middle key, which goes up into the parent the same way.
void NtxIndex::insert_entry(std::string_view key, std::uint32_t recno) {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  const int max = hdr_.max_items;
  descend(work_, key, recno, Compare::entry);
  entry_.resize(g.item_size);
  unsigned char* entry = entry_.data();
  std::memset(entry, 0, g.item_size);
  put_u32(entry + 4, recno);
  std::memcpy(entry + 8, key.data(), g.key_size);
  std::uint32_t right = 0;
  // Room for a full page and the key added, then a sibling's items after them.
  spill_.resize(static_cast<std::size_t>(2 * max + 3) * g.item_size);
  for (std::size_t level = work_.size(); level-- > 0;) {
    Page* p = work_[level].page;
    const int pos = work_[level].index;
    const int n = count_of(p->raw);
    if (n < max) {
      mark_dirty(p, static_cast<int>(level));
      insert_at(item_of(p->raw, g, 0), g, n, pos, entry, right);
      put_u16(p->raw, static_cast<std::uint32_t>(n + 1));
      return;
    }
    // Full: its n + 1 keys in order in spill_.
    std::memcpy(spill_.data(), item_of(p->raw, g, 0), static_cast<std::size_t>(n + 1) * g.item_size);
    insert_at(spill_.data(), g, n, pos, entry, right);
    if (level > 0 && share_with_sibling(level)) return;
    // Split into n / 2 ... around the middle key, which moves up.
    mark_dirty(p, static_cast<int>(level));
    const int h = (n + 1) / 2;
    Page* r = new_page();
    std::memcpy(item_of(p->raw, g, 0), spill_.data(), static_cast<std::size_t>(h + 1) * g.item_size);
    put_u16(p->raw, static_cast<std::uint32_t>(h));
    clear_after(p->raw, g, h, max);
    std::memcpy(item_of(r->raw, g, 0), spill_.data() + static_cast<std::size_t>(h + 1) * g.item_size,
                static_cast<std::size_t>(n + 1 - h) * g.item_size);
    put_u16(r->raw, static_cast<std::uint32_t>(n - h));
    std::memcpy(entry, spill_.data() + static_cast<std::size_t>(h) * g.item_size, g.item_size);
    right = r->offset;
    if (level == 0) {
      Page* root = new_page();
      put_u32(item_of(root->raw, g, 0), p->offset);
      std::memcpy(item_of(root->raw, g, 0) + 4, entry + 4, g.item_size - 4);
      put_u32(item_of(root->raw, g, 1), right);
      put_u16(root->raw, 1);
      hdr_.root = root->offset;
      ++height_;
      return;
    }
  }
}

// The full page at work_[level], whose max + 1 keys (the one added among them)
// are in spill_, shares them with the sibling next to it under the same parent
// that has the more room (none: false, nothing changed): the keys of both pages
// and the parent's key between them, in order, are dealt out again, half to the
// left page, the key in the middle to the parent and the rest to the right page.
// The sibling gains keys, the parent keeps its count, the full page gives keys
// away: flush() writes the sibling, then the parent, then (after the header) the
// page, so that each key that moves is in its new page before it leaves its old
// one.
bool NtxIndex::share_with_sibling(std::size_t level) {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  const int max = hdr_.max_items;
  Page* p = work_[level].page;
  Page* parent = work_[level - 1].page;
  const int c = work_[level - 1].index;
  const int pn = count_of(parent->raw);
  const bool leaf = leaf_page(p->raw, g);
  const auto sibling = [&](int at) -> Page* {
    Page* s = load(child_of(parent->raw, g, at));
    if (leaf_page(s->raw, g) != leaf || s == p) {
      throw NtxError(NtxError::Kind::needs_rebuild, "index " + path_ + ": sibling pages at different depths; rebuild it");
    }
    return s;
  };
  // A sibling without keys (no page of a tree is one) or whose keys stray outside
  // the parent's keys around it (an index left so by a station killed in an
  // update) is left alone: the page splits.
  const auto in_place = [&](Page* s, int at) {
    const int sn = count_of(s->raw);
    const auto key_at = [&](Page* page, int i) { return item_of(page->raw, g, i) + 8; };
    return sn > 0 && (at == 0 || std::memcmp(key_at(s, 0), key_at(parent, at - 1), g.key_size) >= 0) &&
           (at == pn || std::memcmp(key_at(s, sn - 1), key_at(parent, at), g.key_size) <= 0);
  };
  Page* left = c > 0 ? sibling(c - 1) : nullptr;
  Page* right = c < pn ? sibling(c + 1) : nullptr;
  const int left_room = left != nullptr && in_place(left, c - 1) ? max - count_of(left->raw) : 0;
  const int right_room = right != nullptr && in_place(right, c + 1) ? max - count_of(right->raw) : 0;
  if (left_room <= 0 && right_room <= 0) return false;
  const bool into_left = left_room >= right_room;
  Page* s = into_left ? left : right;
  const int sep = into_left ? c - 1 : c;  // the parent's item whose key lies between the two pages
  const auto sz = [&](int items) { return static_cast<std::size_t>(items) * g.item_size; };
  const int sn = count_of(s->raw);
  unsigned char* all = spill_.data();
  // All the items in order: left page's, the parent's key (with the left page's
  // last child), right page's; total keys, total + 1 children.
  if (into_left) {
    std::memmove(all + sz(sn + 1), all, sz(max + 2));
    std::memcpy(all, item_of(s->raw, g, 0), sz(sn + 1));
    std::memcpy(all + sz(sn) + 4, item_of(parent->raw, g, sep) + 4, g.item_size - 4);
  } else {
    std::memcpy(all + sz(max + 1) + 4, item_of(parent->raw, g, sep) + 4, g.item_size - 4);
    std::memcpy(all + sz(max + 2), item_of(s->raw, g, 0), sz(sn + 1));
  }
  const int total = max + 1 + 1 + sn;
  const int a = total / 2;  // keys left; then the parent's key; then total - a - 1 keys right
  Page* lp = into_left ? s : p;
  Page* rp = into_left ? p : s;
  std::memcpy(item_of(parent->raw, g, sep) + 4, all + sz(a) + 4, g.item_size - 4);
  std::memcpy(item_of(lp->raw, g, 0), all, sz(a + 1));
  std::memset(item_of(lp->raw, g, a) + 4, 0, g.item_size - 4);  // the last item holds a child only
  put_u16(lp->raw, static_cast<std::uint32_t>(a));
  clear_after(lp->raw, g, a, max);
  std::memcpy(item_of(rp->raw, g, 0), all + sz(a + 1), sz(total - a));
  std::memset(item_of(rp->raw, g, total - a - 1) + 4, 0, g.item_size - 4);
  put_u16(rp->raw, static_cast<std::uint32_t>(total - a - 1));
  clear_after(rp->raw, g, total - a - 1, max);
  mark_dirty(s, static_cast<int>(level));
  mark_dirty(parent, static_cast<int>(level) - 1);
  mark_dirty(p, static_cast<int>(level));
  p->gives = true;
  return true;
}

// Changes still in memory (the insert of a replace) go to disk first unless this
// removal only takes a key out of a leaf that keeps enough of them; a removal
// from a branch page whose leaf then runs short is written in two (see flush()):
// the branch page first, with the entry replaced (the key that takes its place
// is then twice on disk), then the leaf and the pages rebalanced with it. In one
// group the leaf could have to reach the disk both before the branch page (the
// key the leaf takes from it) and after it (the key the branch page takes from
// the leaf).
bool NtxIndex::remove_entry(std::string_view key, std::uint32_t recno) {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  if (!find_entry(work_, key, recno)) return false;
  Page* p = work_.back().page;
  int i = work_.back().index;
  const bool in_leaf = leaf_page(p->raw, g);
  const auto keeps_enough = [&](const Page* leaf) {
    return work_.size() == 1 || count_of(leaf->raw) - 1 >= hdr_.half_page;
  };
  if (!dirty_.empty() && !(in_leaf && keeps_enough(p))) flush();
  if (!in_leaf) {
    // Take the entry just before it (the last of its left subtree, in a leaf) in its place.
    const int at = static_cast<int>(work_.size()) - 1;
    descend_rightmost(work_, child_of(p->raw, g, i));
    Page* leaf = work_.back().page;
    const int j = work_.back().index;
    std::memcpy(item_of(p->raw, g, i) + 4, item_of(leaf->raw, g, j) + 4, g.item_size - 4);
    mark_dirty(p, at);
    if (!keeps_enough(leaf)) flush();
    p = leaf;
    i = j;
  }
  const int n = count_of(p->raw);
  std::memmove(item_of(p->raw, g, i), item_of(p->raw, g, i + 1), static_cast<std::size_t>(n - i) * g.item_size);
  put_u16(p->raw, static_cast<std::uint32_t>(n - 1));
  clear_after(p->raw, g, n - 1, hdr_.max_items);
  mark_dirty(p, static_cast<int>(work_.size()) - 1);
  rebalance(work_, work_.size() - 1);
  return true;
}

// Brings the page at path[level] and those above it back to at least half a
// page of keys, merging with a sibling when both fit in one page and otherwise
// moving one key through the parent. A root left without keys gives its place
// to its only child.
void NtxIndex::rebalance(std::vector<Step>& path, std::size_t level) {
  const Geo g{base_, hdr_.item_size, hdr_.key_size};
  const int max = hdr_.max_items;
  const auto sz = [&](int items) { return static_cast<std::size_t>(items) * g.item_size; };
  const auto copy_entry = [&](unsigned char* to, const unsigned char* from) {
    std::memcpy(to + 4, from + 4, g.item_size - 4);  // record number and key; the child stays
  };
  for (; level > 0; --level) {
    const int depth = static_cast<int>(level);
    Page* node = path[level].page;
    const int n = count_of(node->raw);
    if (n >= hdr_.half_page) return;
    Page* parent = path[level - 1].page;
    const int c = path[level - 1].index;
    const int pn = count_of(parent->raw);
    const bool node_leaf = leaf_page(node->raw, g);
    const auto sibling = [&](int at) -> Page* {
      Page* s = load(child_of(parent->raw, g, at));
      if (leaf_page(s->raw, g) != node_leaf || s == node) {
        throw NtxError(NtxError::Kind::needs_rebuild, "index " + path_ + ": sibling pages at different depths; rebuild it");
      }
      return s;
    };
    Page* left = c > 0 ? sibling(c - 1) : nullptr;
    Page* right = c < pn ? sibling(c + 1) : nullptr;
    // Merges page b (child s + 1 of the parent) into page a (child s).
    const auto merge = [&](Page* a, int s, Page* b) {
      const int an = count_of(a->raw);
      const int bn = count_of(b->raw);
      copy_entry(item_of(a->raw, g, an), item_of(parent->raw, g, s));
      std::memcpy(item_of(a->raw, g, an + 1), item_of(b->raw, g, 0), sz(bn + 1));
      put_u16(a->raw, static_cast<std::uint32_t>(an + 1 + bn));
      put_u32(item_of(parent->raw, g, s + 1), a->offset);
      std::memmove(item_of(parent->raw, g, s), item_of(parent->raw, g, s + 1), sz(pn - s));
      put_u16(parent->raw, static_cast<std::uint32_t>(pn - 1));
      clear_after(parent->raw, g, pn - 1, max);
      mark_dirty(a, depth);
      mark_dirty(parent, depth - 1);
      free_page(b);
    };
    if (right != nullptr && n + count_of(right->raw) + 1 <= max) {
      merge(node, c, right);
    } else if (left != nullptr && count_of(left->raw) + n + 1 <= max) {
      merge(left, c - 1, node);
    } else if (left != nullptr && (right == nullptr || count_of(left->raw) >= count_of(right->raw))) {
      // The parent's key moves down to the front of node; left's last key moves up.
      const int ln = count_of(left->raw);
      std::memmove(item_of(node->raw, g, 1), item_of(node->raw, g, 0), sz(n + 1));
      put_u32(item_of(node->raw, g, 0), child_of(left->raw, g, ln));
      copy_entry(item_of(node->raw, g, 0), item_of(parent->raw, g, c - 1));
      put_u16(node->raw, static_cast<std::uint32_t>(n + 1));
      copy_entry(item_of(parent->raw, g, c - 1), item_of(left->raw, g, ln - 1));
      put_u16(left->raw, static_cast<std::uint32_t>(ln - 1));
      clear_after(left->raw, g, ln - 1, max);
      mark_dirty(left, depth);
      mark_dirty(node, depth);
      mark_dirty(parent, depth - 1);
    } else if (right != nullptr) {
      // The parent's key moves down to the end of node; right's first key moves up.
      const int rn = count_of(right->raw);
      copy_entry(item_of(node->raw, g, n), item_of(parent->raw, g, c));
      put_u32(item_of(node->raw, g, n + 1), child_of(right->raw, g, 0));
      put_u16(node->raw, static_cast<std::uint32_t>(n + 1));
      copy_entry(item_of(parent->raw, g, c), item_of(right->raw, g, 0));
      std::memmove(item_of(right->raw, g, 0), item_of(right->raw, g, 1), sz(rn));
      put_u16(right->raw, static_cast<std::uint32_t>(rn - 1));
      clear_after(right->raw, g, rn - 1, max);
      mark_dirty(right, depth);
      mark_dirty(node, depth);
      mark_dirty(parent, depth - 1);
    } else {
      return;
    }
  }
  Page* root = path[0].page;
  if (count_of(root->raw) == 0 && !leaf_page(root->raw, g)) {
    hdr_.root = child_of(root->raw, g, 0);
    free_page(root);
    --height_;
  }
}

void NtxIndex::rebuild(NtxBuilder& entries) {
  if (hold_depth_ > 0 && !hold_write_) {
    throw NtxError(NtxError::Kind::usage, "index " + path_ + ": rebuild inside a read hold");
  }
  // The lock of begin_rebuild() ends with this call, however it ends; a caller's
  // write hold stays the caller's; otherwise the lock is taken here.
  const bool shared = mode_ == NtxOpenMode::shared;
  const bool held = std::exchange(rebuild_held_, false);
  const bool lock = shared && hold_depth_ == 0 && !held;
  if (lock) lock_byte(F_WRLCK);
  ByteUnlock guard{this, &NtxIndex::let_go, lock || (held && shared)};
  std::uint16_t version = 1;
  std::uint64_t wide = 0;
  next_counters(&version, &wide);
  write_tree(entries, version, wide);
  check_linked();
}

// ---- Checking ----------------------------------------------------------------------------------

NtxCheck NtxIndex::verify() {
  return reading([&] {
    const Geo g{base_, hdr_.item_size, hdr_.key_size};
    NtxCheck check;
    check.height = height_;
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
    const auto visit = [&](std::uint32_t offset, const unsigned char* it) {
      const char* k = reinterpret_cast<const char*>(it + 8);
      const std::uint32_t r = get_u32(it + 4);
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
        for (int i = 0; i < n; ++i) visit(s.offset, item_of(p->raw, g, i));
        path.pop_back();
        if (!path.empty()) {
          Step& up = path.back();
          if (up.index < count_of(up.page->raw)) visit(up.offset, item_of(up.page->raw, g, up.index));
          ++up.index;
        }
        continue;
      }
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
