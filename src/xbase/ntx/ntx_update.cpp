// The updates of an NtxIndex: an entry inserted, removed or moved to another
// key; a full page sharing its keys with a sibling or split in two, a page run
// short merged with a sibling or given a key through its parent.
#include "xbase/ntx/ntx_index.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/ntx/ntx_index_internal.hpp"

namespace xb {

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

}  // namespace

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
  check_key(new_key);
  if (old_key == new_key) return holds_entry(old_key, recno);
  check_key(old_key);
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

}  // namespace xb
