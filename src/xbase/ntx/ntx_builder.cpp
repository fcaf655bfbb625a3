// Collecting, sorting and writing the entries of an index build.
//
// The build sorts the entries by (key, record number) and writes the tree bottom
// up in one pass, every page once, in the order its last entry is reached: a
// leaf as soon as it is full, an upper page right after its last child. The
// shape is fixed before the first page is written:
//   - leaves: the fewest that can hold the entries, p = ceil((N + 1) / (max + 1)),
//     since every leaf but the first is preceded by one key in an upper page;
//     they share the other N - (p - 1) keys evenly;
//   - each upper level: the fewest pages that can have all the pages of the
//     level below as children, ceil(p / (max + 1)), sharing them evenly, until
//     one page (the root) remains.
// Every page is then between half full and full, and all leaves are at the
// same depth. Memory is the sorted array plus one page per level.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "xbase/ntx/ntx_index.hpp"
#include "xbase/ntx/ntx_io.hpp"

namespace xb {

__extension__ typedef unsigned __int128 NtxU128;

using ntx::write_all;
using ntx::kPageSize;
using ntx::put_u16;
using ntx::put_u32;

NtxBuilder::NtxBuilder(int key_size) : key_size_(key_size) {
  if (key_size < 1 || key_size > ntx::kMaxKeySize) {
    throw NtxError(NtxError::Kind::usage, "index key size " + std::to_string(key_size) + " out of range 1.." +
                                              std::to_string(ntx::kMaxKeySize));
  }
}

void NtxBuilder::reserve(std::size_t entries) {
  keys_.reserve(entries * static_cast<std::size_t>(key_size_));
  recnos_.reserve(entries);
}

void NtxBuilder::add(std::string_view key, std::uint32_t recno) {
  if (key.size() != static_cast<std::size_t>(key_size_)) {
    throw NtxError(NtxError::Kind::usage, "index key of " + std::to_string(key.size()) + " bytes, the index has " +
                                              std::to_string(key_size_));
  }
  std::memcpy(add_slot(recno), key.data(), key.size());
}

void NtxBuilder::resize(std::size_t entries) {
  keys_.resize(entries * static_cast<std::size_t>(key_size_));
  recnos_.resize(entries);
}

char* NtxBuilder::add_slot(std::uint32_t recno) {
  const std::size_t at = keys_.size();
  keys_.resize(at + static_cast<std::size_t>(key_size_));
  recnos_.push_back(recno);
  return keys_.data() + at;
}

namespace {

// Writes the pages of a tree of sorted entries, starting at file offset 1024.
// Entry j is (key(j), recno(j)).
template <class KeyAt, class RecnoAt>
class TreeWriter {
 public:
  TreeWriter(int fd, const std::string& path, const ntx::Header& h, std::uint64_t count, KeyAt key_at,
             RecnoAt recno_at)
      : fd_(fd),
        path_(path),
        key_size_(h.key_size),
        item_size_(h.item_size),
        max_(h.max_items),
        base_(ntx::items_base(h.max_items)),
        key_at_(key_at),
        recno_at_(recno_at) {
    std::uint64_t p = (count + 1 + static_cast<std::uint64_t>(max_)) / (static_cast<std::uint64_t>(max_) + 1);
    pages_.push_back(p);
    while (p > 1) {
      p = (p + static_cast<std::uint64_t>(max_)) / (static_cast<std::uint64_t>(max_) + 1);
      pages_.push_back(p);
    }
    leaf_keys_ = count - (pages_[0] - 1);
    next_index_.assign(pages_.size(), 0);
    buffers_.assign(pages_.size() * kPageSize, 0);
    out_.reserve(kFlushPages * kPageSize);
  }

  int height() const { return static_cast<int>(pages_.size()); }

  // Writes every page; returns the root's offset and the end of the file.
  std::uint32_t write(std::uint64_t* file_end) {
    const std::uint32_t root = emit(pages_.size() - 1);
    flush();
    *file_end = next_offset_;
    return root;
  }

 private:
  static constexpr std::size_t kFlushPages = 256;

  static std::uint64_t share(std::uint64_t total, std::uint64_t parts, std::uint64_t index) {
    return total / parts + (index < total % parts ? 1 : 0);
  }

  unsigned char* item(unsigned char* page, std::uint64_t i) const { return page + base_ + i * item_size_; }

  std::uint32_t emit(std::size_t level) {
    unsigned char* page = buffers_.data() + level * kPageSize;
    std::memset(page, 0, kPageSize);
    for (int i = 0; i <= max_; ++i) {
      put_u16(page + 2 + 2 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(base_ + static_cast<std::size_t>(i) * item_size_));
    }
    const std::uint64_t index = next_index_[level]++;
    std::uint64_t keys = 0;
    if (level == 0) {
      keys = share(leaf_keys_, pages_[0], index);
      for (std::uint64_t t = 0; t < keys; ++t) put_entry(item(page, t));
    } else {
      const std::uint64_t children = share(pages_[level - 1], pages_[level], index);
      for (std::uint64_t t = 0; t < children; ++t) {
        const std::uint32_t child = emit(level - 1);
        // The children use the buffers of the levels below; `page` is untouched.
        put_u32(item(page, t), child);
        if (t + 1 < children) put_entry(item(page, t));
      }
      keys = children - 1;
    }
    put_u16(page, static_cast<std::uint32_t>(keys));
    if (next_offset_ + kPageSize > UINT32_MAX) {
      throw NtxError(NtxError::Kind::usage, "index " + path_ + " would exceed 4 GB");
    }
    const auto offset = static_cast<std::uint32_t>(next_offset_);
    next_offset_ += kPageSize;
    out_.insert(out_.end(), page, page + kPageSize);
    if (out_.size() >= kFlushPages * kPageSize) flush();
    return offset;
  }

  void put_entry(unsigned char* it) {
    put_u32(it + 4, recno_at_(entry_));
    std::memcpy(it + 8, key_at_(entry_), static_cast<std::size_t>(key_size_));
    ++entry_;
  }

  void flush() {
    write_all(fd_, out_.data(), out_.size(), out_offset_, path_);
    out_offset_ += out_.size();
    out_.clear();
  }

  int fd_;
  const std::string& path_;
  int key_size_;
  std::size_t item_size_;
  int max_;
  std::size_t base_;
  KeyAt key_at_;
  RecnoAt recno_at_;
  std::vector<std::uint64_t> pages_;  // pages per level, leaves first
  std::uint64_t leaf_keys_ = 0;
  std::vector<std::uint64_t> next_index_;
  std::vector<unsigned char> buffers_;  // one page per level
  std::vector<unsigned char> out_;
  std::uint64_t out_offset_ = kPageSize;
  std::uint64_t next_offset_ = kPageSize;
  std::uint64_t entry_ = 0;
};

template <class KeyAt, class RecnoAt>
std::uint32_t write_pages(int fd, const std::string& path, const ntx::Header& h, std::uint64_t count, KeyAt key_at,
                          RecnoAt recno_at, std::uint64_t* file_end, int* height) {
  TreeWriter<KeyAt, RecnoAt> writer(fd, path, h, count, key_at, recno_at);
  *height = writer.height();
  return writer.write(file_end);
}

// Sorts the entries and writes the tree; returns the root offset.
std::uint32_t sort_and_write(int fd, const std::string& path, const ntx::Header& h, const NtxBuilder& b,
                             const std::vector<char>& keys, const std::vector<std::uint32_t>& recnos,
                             std::uint64_t* file_end, int* height) {
  const std::size_t n = recnos.size();
  const std::size_t ks = static_cast<std::size_t>(b.key_size());
  if (ks <= 8) {
    // Short keys: (key, recno, position) packed into one 128-bit integer, whose
    // order is the entry order; the key is read back from the packed bits.
    std::vector<NtxU128> v(n);
    for (std::size_t i = 0; i < n; ++i) {
      std::uint64_t prefix = 0;
      const auto* k = reinterpret_cast<const unsigned char*>(keys.data() + i * ks);
      for (std::size_t j = 0; j < ks; ++j) prefix = (prefix << 8) | k[j];
      prefix <<= 8 * (8 - ks);
      v[i] = (static_cast<NtxU128>(prefix) << 64) | (static_cast<NtxU128>(recnos[i]) << 32) | i;
    }
    std::sort(v.begin(), v.end());
    char key[8];
    auto key_at = [&](std::uint64_t j) -> const char* {
      auto prefix = static_cast<std::uint64_t>(v[j] >> 64);
      for (std::size_t t = 0; t < 8; ++t) key[t] = static_cast<char>((prefix >> (56 - 8 * t)) & 0xFF);
      return key;
    };
    auto recno_at = [&](std::uint64_t j) { return static_cast<std::uint32_t>(v[j] >> 32); };
    return write_pages(fd, path, h, n, key_at, recno_at, file_end, height);
  }
  // Longer keys: sort on the first 8 bytes, then the rest of the key, then recno.
  struct Item {
    std::uint64_t prefix;
    std::uint32_t recno;
    std::uint32_t index;
  };
  std::vector<Item> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t prefix = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(keys.data() + i * ks);
    for (std::size_t j = 0; j < 8; ++j) prefix = (prefix << 8) | k[j];
    v[i] = Item{prefix, recnos[i], static_cast<std::uint32_t>(i)};
  }
  const char* base = keys.data();
  std::sort(v.begin(), v.end(), [&](const Item& a, const Item& c) {
    if (a.prefix != c.prefix) return a.prefix < c.prefix;
    const int r = std::memcmp(base + a.index * ks + 8, base + c.index * ks + 8, ks - 8);
    if (r != 0) return r < 0;
    if (a.recno != c.recno) return a.recno < c.recno;
    return a.index < c.index;
  });
  auto key_at = [&](std::uint64_t j) -> const char* { return base + v[j].index * ks; };
  auto recno_at = [&](std::uint64_t j) { return v[j].recno; };
  return write_pages(fd, path, h, n, key_at, recno_at, file_end, height);
}

}  // namespace

// Rewrites the whole file from `entries` under the caller's write lock: first
// a header whose root offset is 0 (any reader refuses it, should the build stop
// half way), then the pages, then the real header, then the file is cut to its
// new length. Same file, same inode.
void NtxIndex::write_tree(NtxBuilder& entries, std::uint16_t version, std::uint64_t wide_version) {
  if (entries.key_size() != spec_.key_size) {
    throw NtxError(NtxError::Kind::usage, "index " + path_ + ": entries of key size " +
                                              std::to_string(entries.key_size()) + ", index key size " +
                                              std::to_string(spec_.key_size));
  }
  if (entries.size() > UINT32_MAX) throw NtxError(NtxError::Kind::usage, "index " + path_ + ": too many entries");
  ntx::Header h = ntx::Header::for_key(spec_.expression, spec_.key_size, spec_.decimals);
  h.version = version;
  h.wide_version = wide_version;
  unsigned char page[kPageSize];
  h.root = 0;
  h.encode(page);
  reset_cache();
  write_all(fd_, page, kPageSize, 0, path_);

  std::uint64_t file_end = 0;
  int height = 0;
  h.root = sort_and_write(fd_, path_, h, entries, entries.keys_, entries.recnos_, &file_end, &height);
  h.encode(page);
  write_all(fd_, page, kPageSize, 0, path_);
  while (sys::file_ops().ftruncate(fd_, static_cast<off_t>(file_end)) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    throw NtxError(NtxError::Kind::io, "index " + path_ + ": cannot set its length: " + std::strerror(err), err);
  }
  hdr_ = h;
  std::memcpy(head_.data(), page, kPageSize);
  file_size_ = file_end;
  base_ = ntx::items_base(h.max_items);
  height_ = height;
  at_eof_ = true;
  at_bof_ = false;
  path_valid_ = false;
}

}  // namespace xb
