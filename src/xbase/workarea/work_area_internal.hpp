// The pieces the sources of WorkArea share, private to src/xbase/workarea/: an
// order of the area, a record read by a key expression, and how the area opens
// its index files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/dbf/table.hpp"
#include "xbase/expr/key_expr.hpp"
#include "xbase/ntx/ntx_index.hpp"
#include "xbase/workarea/work_area.hpp"

namespace xb {

struct WorkArea::Order {
  std::string path;
  KeyExpr expr;
  NtxIndex index;
};

namespace work_area_detail {

// A table record read by a key expression: the fields at their offsets in the
// record bytes (after the deleted mark).
class RecordBytes final : public RecordView {
 public:
  RecordBytes(const std::vector<FieldDesc>& fields, std::string_view record) : record_(record) {
    offsets_.reserve(fields.size());
    std::size_t at = 1;
    for (const FieldDesc& f : fields) {
      offsets_.push_back(at);
      at += static_cast<std::size_t>(f.width);
    }
    widths_.reserve(fields.size());
    for (const FieldDesc& f : fields) widths_.push_back(static_cast<std::size_t>(f.width));
  }
  void set(std::string_view record) { record_ = record; }
  std::string_view field(int index) const override {
    const auto i = static_cast<std::size_t>(index);
    return record_.substr(offsets_[i], widths_[i]);
  }

 private:
  std::vector<std::size_t> offsets_;
  std::vector<std::size_t> widths_;
  std::string_view record_;
};

inline NtxOpenMode index_mode(OpenMode mode) {
  return mode == OpenMode::exclusive ? NtxOpenMode::exclusive : NtxOpenMode::shared;
}

inline NtxKeySpec key_spec(const KeyExpr& expr) {
  return NtxKeySpec{expr.text(), expr.width(), expr.decimals()};
}

// An index that another station deleted, or that turned out damaged, while this
// area used it: it is opened again (or rebuilt) and the work goes on.
inline bool needs_reopen(const NtxError& e) {
  return e.kind() == NtxError::Kind::gone || e.kind() == NtxError::Kind::needs_rebuild;
}

}  // namespace work_area_detail

using work_area_detail::index_mode;
using work_area_detail::key_spec;
using work_area_detail::needs_reopen;
using work_area_detail::RecordBytes;

}  // namespace xb
