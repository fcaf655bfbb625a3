// An NtxIndex written whole, in place: a new index made from its entries, and
// the rebuild that no other station can race, whose header, written first with
// a root offset of 0, makes the next station to open the file rebuild it should
// this one die before the index is whole.
#include "xbase/ntx/ntx_index.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "xbase/ntx/ntx_index_internal.hpp"

namespace xb {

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

}  // namespace xb
