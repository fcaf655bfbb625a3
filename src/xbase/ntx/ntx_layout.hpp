// The NTX index file layout (stored under the extension NDX): constants, the
// header page, page geometry. docs/formats/ntx.md describes it byte by byte.
//
// The file is a sequence of 1024-byte pages. Page 0 is the header; every other
// page is a B-tree page or a free page. All integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xb::ntx {

inline constexpr std::size_t kPageSize = 1024;
inline constexpr std::uint16_t kSignature = 6;
inline constexpr int kMaxKeySize = 256;
inline constexpr std::size_t kExpressionSize = 256;  // header bytes 22..277, zero-terminated
inline constexpr std::uint32_t kLockOffset = 1000000000;  // byte locked to read / update the index

// Header page offsets.
inline constexpr std::size_t kOffSignature = 0;
inline constexpr std::size_t kOffVersion = 2;  // update counter, bumped by every change
inline constexpr std::size_t kOffRoot = 4;
inline constexpr std::size_t kOffFreePage = 8;
inline constexpr std::size_t kOffItemSize = 12;
inline constexpr std::size_t kOffKeySize = 14;
inline constexpr std::size_t kOffDecimals = 16;
inline constexpr std::size_t kOffMaxItems = 18;
inline constexpr std::size_t kOffHalfPage = 20;
inline constexpr std::size_t kOffExpression = 22;
inline constexpr std::size_t kOffUnique = 278;
inline constexpr std::size_t kOffDescend = 280;
inline constexpr std::size_t kOffForExpression = 282;  // 282..537, zero-terminated
inline constexpr std::size_t kOffTagName = 538;        // 538..549
// Our wide update counter (u64) in the last eight bytes of the header, which the
// layout leaves zero and other programs neither read nor write. See next_wide().
inline constexpr std::size_t kOffWideVersion = 1016;

// Largest number of keys in one page for a key size. A page holds a u16 key
// count, then max + 1 u16 item offsets, then max + 1 items of key size + 8 bytes
// (the extra item carries only the rightmost child pointer):
//   2 + (max + 1) * (key size + 10) <= 1024  =>  max = 1022 / (key size + 10) - 1,
// lowered by one when odd (and above 2) so that a full page plus one key splits
// into two halves of max / 2 around the key that moves up.
constexpr int max_items_for_key_size(int key_size) {
  int max = static_cast<int>(kPageSize - 2) / (key_size + 10) - 1;
  if (max > 2 && (max % 2) != 0) --max;
  return max;
}

// Byte offset, inside a page, of the first item when the offset table has
// max + 1 entries.
constexpr std::size_t items_base(int max_items) { return 2 + 2 * static_cast<std::size_t>(max_items + 1); }

inline std::uint16_t get_u16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t get_u64(const unsigned char* p) {
  return static_cast<std::uint64_t>(get_u32(p)) | (static_cast<std::uint64_t>(get_u32(p + 4)) << 32);
}
inline void put_u16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
inline void put_u32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
  p[2] = static_cast<unsigned char>((v >> 16) & 0xFF);
  p[3] = static_cast<unsigned char>((v >> 24) & 0xFF);
}
inline void put_u64(unsigned char* p, std::uint64_t v) {
  put_u32(p, static_cast<std::uint32_t>(v & 0xFFFFFFFFu));
  put_u32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// The wide update counter that goes with the 16-bit counter `version` we are
// about to write, after `wide` (what the header held). The 16-bit counter wraps,
// so a station that last looked exactly 65,536 updates ago would see the same
// value; the wide one only grows with every change we write. It is the next value
// above `wide` whose low 16 bits are version - 1: a fresh file has 0 with version
// 1, and in a file only we have written the two always agree. Other programs
// leave it as it is (0 in their files) while they bump the 16-bit counter, which
// is why a station compares both.
constexpr std::uint64_t next_wide(std::uint64_t wide, std::uint16_t version) {
  const std::uint64_t low = static_cast<std::uint16_t>(version - 1);
  return wide + 1 + ((low - (wide + 1)) & 0xFFFFu);
}

// The decoded header page.
struct Header {
  std::uint16_t signature = kSignature;
  std::uint16_t version = 0;
  std::uint64_t wide_version = 0;  // our wide counter (kOffWideVersion); 0 in other programs' files
  std::uint32_t root = 0;
  std::uint32_t free_page = 0;
  std::uint16_t item_size = 0;
  std::uint16_t key_size = 0;
  std::uint16_t decimals = 0;
  std::uint16_t max_items = 0;
  std::uint16_t half_page = 0;
  std::string expression;
  std::uint8_t unique = 0;
  std::uint8_t descend = 0;
  std::string for_expression;
  bool texts_terminated = true;  // both texts end with a zero byte inside their 256 bytes

  // A fresh header for a key (version 1, wide counter 0, no pages yet).
  static Header for_key(std::string_view expression, int key_size, int decimals);
  // Decodes page 0 (exactly kPageSize bytes) without judging it.
  static Header decode(const unsigned char* page);
  // Encodes into page 0 (kPageSize bytes, unused bytes zero).
  void encode(unsigned char* page) const;
  // The first fault of the header for a file of `file_size` bytes, or nullopt
  // when it describes a usable index: signature, sizes, page geometry,
  // expression termination, flags we do not support, root and free page offsets.
  std::optional<std::string> fault(std::uint64_t file_size) const;
};

// True when a page offset names a whole page of a file of `file_size` bytes
// (a multiple of the page size, not the header page).
inline bool page_offset_ok(std::uint64_t offset, std::uint64_t file_size) {
  return offset >= kPageSize && offset % kPageSize == 0 && offset + kPageSize <= file_size;
}

// Key expression texts compare equal when they differ only in letter case and
// blanks outside quoted literals ("STR(RENTANUM, 3)" is "str(RENTANUM,3)").
bool same_key_expression(std::string_view a, std::string_view b);

}  // namespace xb::ntx
