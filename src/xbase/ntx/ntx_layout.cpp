// The NTX header page decoded from and encoded into its 1024 bytes, the header
// of a new key, the checks that refuse a header this runtime cannot use (a
// unique, descending or conditional index, offsets outside the file), and key
// expressions compared regardless of case and of blanks outside quoted texts.
#include "xbase/ntx/ntx_layout.hpp"

#include <algorithm>
#include <cstring>

namespace xb::ntx {

namespace {

// Takes bytes up to the first zero byte, or all `size` bytes when the field holds none;
// terminated() reports that second case separately.
std::string zero_terminated(const unsigned char* p, std::size_t size) {
  std::size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// decode() records this so that fault() can refuse a text that fills its whole 256-byte field
// without a zero.
bool terminated(const unsigned char* p, std::size_t size) {
  return std::memchr(p, 0, size) != nullptr;
}

// Upper case, blanks removed, outside quoted literals.
std::string normalized_expression(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Holds the quote character that opened the current literal, or 0 outside one; only the same
  // character closes it, so an apostrophe inside a double-quoted text stays literal.
  char quote = 0;
  for (char c : text) {
    if (quote != 0) {
      out += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      out += c;
    } else if (c != ' ' && c != '\t') {
      // Only ASCII a to z are raised; other bytes pass unchanged. Example: "str(a, 'x y')" becomes
      // "STR(A,'x y')".
      out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  return out;
}

}  // namespace

Header Header::for_key(std::string_view expression, int key_size, int decimals) {
  Header h;
  // Version 1 with wide counter 0 is the pair next_wide() expects of a fresh file.
  h.version = 1;
  h.key_size = static_cast<std::uint16_t>(key_size);
  // Each item holds a 4-byte child pointer and a 4-byte record number before the key bytes.
  h.item_size = static_cast<std::uint16_t>(key_size + 8);
  h.decimals = static_cast<std::uint16_t>(decimals);
  // Example: key size 10 gives 1022 / 20 - 1 = 50, which is even, so max_items 50 and half_page
  // 25.
  h.max_items = static_cast<std::uint16_t>(max_items_for_key_size(key_size));
  h.half_page = static_cast<std::uint16_t>(h.max_items / 2);
  h.expression = std::string(expression);
  return h;
}

Header Header::decode(const unsigned char* page) {
  Header h;
  h.signature = get_u16(page + kOffSignature);
  h.version = get_u16(page + kOffVersion);
  h.wide_version = get_u64(page + kOffWideVersion);
  h.root = get_u32(page + kOffRoot);
  h.free_page = get_u32(page + kOffFreePage);
  h.item_size = get_u16(page + kOffItemSize);
  h.key_size = get_u16(page + kOffKeySize);
  h.decimals = get_u16(page + kOffDecimals);
  h.max_items = get_u16(page + kOffMaxItems);
  h.half_page = get_u16(page + kOffHalfPage);
  h.expression = zero_terminated(page + kOffExpression, kExpressionSize);
  h.unique = page[kOffUnique];
  h.descend = page[kOffDescend];
  h.for_expression = zero_terminated(page + kOffForExpression, kExpressionSize);
  h.texts_terminated = terminated(page + kOffExpression, kExpressionSize) &&
                       terminated(page + kOffForExpression, kExpressionSize);
  return h;
}

void Header::encode(unsigned char* page) const {
  // Zeroing first leaves the unused bytes, the tag name and the tails of both texts zero.
  std::memset(page, 0, kPageSize);
  put_u16(page + kOffSignature, signature);
  put_u16(page + kOffVersion, version);
  put_u32(page + kOffRoot, root);
  put_u32(page + kOffFreePage, free_page);
  put_u16(page + kOffItemSize, item_size);
  put_u16(page + kOffKeySize, key_size);
  put_u16(page + kOffDecimals, decimals);
  put_u16(page + kOffMaxItems, max_items);
  put_u16(page + kOffHalfPage, half_page);
  // At most 255 bytes are copied, so the field always keeps a terminating zero; a longer text is
  // cut.
  std::memcpy(page + kOffExpression, expression.data(), std::min(expression.size(), kExpressionSize - 1));
  page[kOffUnique] = unique;
  page[kOffDescend] = descend;
  put_u64(page + kOffWideVersion, wide_version);
  std::memcpy(page + kOffForExpression, for_expression.data(),
              std::min(for_expression.size(), kExpressionSize - 1));
}

std::optional<std::string> Header::fault(std::uint64_t file_size) const {
  // Checks run in this order and only the first fault is reported.
  if (signature != kSignature) return "not an NTX index (signature " + std::to_string(signature) + ")";
  if (key_size < 1 || key_size > kMaxKeySize) return "key size " + std::to_string(key_size) + " out of range";
  if (item_size != key_size + 8) return "item size " + std::to_string(item_size) + " is not key size + 8";
  // Decimals 0 passes for any key size; otherwise decimals must be below the key size.
  if (decimals >= key_size && decimals != 0) return "key decimals " + std::to_string(decimals) + " out of range";
  // Each key takes its item plus a 2-byte offset entry. Example: item size 18 and max 50 need 2 +
  // 51 * 20 = 1022 bytes, which fits.
  if (max_items < 2 || 2 + (static_cast<std::size_t>(max_items) + 1) * (item_size + 2u) > kPageSize) {
    return "max items per page " + std::to_string(max_items) + " does not fit a page";
  }
  if (half_page < 1 || half_page > max_items) return "half page " + std::to_string(half_page) + " out of range";
  if (!texts_terminated) return "key expression text not zero-terminated";
  if (unique != 0) return "unique index (not supported here)";
  if (descend != 0) return "descending index (not supported here)";
  if (!for_expression.empty()) return "conditional index (FOR clause not supported here)";
  // page_offset_ok() refuses offset 0, so a header whose root is still 0 fails here.
  if (!page_offset_ok(root, file_size)) return "root page offset " + std::to_string(root) + " outside the file";
  // A free page of 0 means the free list is empty.
  if (free_page != 0 && !page_offset_ok(free_page, file_size)) {
    return "free page offset " + std::to_string(free_page) + " outside the file";
  }
  // The root check above has already passed, so this only fires when both offsets name the same
  // nonzero page.
  if (free_page == root) return "free page offset " + std::to_string(free_page) + " is the root page";
  return std::nullopt;
}

bool same_key_expression(std::string_view a, std::string_view b) {
  // Example: "upper(name)" and "UPPER( NAME )" both normalize to "UPPER(NAME)".
  return normalized_expression(a) == normalized_expression(b);
}

}  // namespace xb::ntx
