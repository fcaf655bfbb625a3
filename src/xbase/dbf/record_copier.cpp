// The record copier: the fields of two tables paired by name once, then each
// record's bytes copied whole or field by field, numbers written again only
// where their text is not already the one this table's field holds.
#include "xbase/dbf/record_copier.hpp"

#include <optional>

namespace xb {

std::vector<std::size_t> field_offsets(const Table& t) {
  std::vector<std::size_t> offsets;
  // Offset 1 skips the deleted mark; widths 10 and 8 give offsets 1 and 11.
  std::size_t at = 1;
  for (const FieldDesc& f : t.fields()) {
    offsets.push_back(at);
    at += static_cast<std::size_t>(f.width);
  }
  return offsets;
}

Decimal number_in(std::string_view text) { return parse_number(text).value_or(Decimal()); }

bool stored_as_written(std::string_view text, int decimals) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  bool negative = false;
  if (text[i] == '-') {
    negative = true;
    ++i;
  }
  // Example with decimals 2: " -12.50" has i at "1" after the "-", point 4 holding "." and the
  // digits 1250, so it is true. " -0.00" fails for a minus before zero, "007" for its leading
  // zero, and " .5" (decimals 1) because point equals i.
  const std::size_t point = decimals > 0 ? text.size() - static_cast<std::size_t>(decimals) - 1 : text.size();
  if (point <= i || point > text.size()) return false;
  if (decimals > 0 && text[point] != '.') return false;
  bool nonzero = false;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (k == point) continue;
    const char c = text[k];
    if (c < '0' || c > '9') return false;
    nonzero = nonzero || c != '0';
  }
  const bool lone_zero = point - i == 1;
  if (text[i] == '0' && !lone_zero) return false;  // a leading zero
  return !negative || nonzero;
}

RecordCopier::RecordCopier(const Table& old, const Table& work) : blank_(work.record_length(), ' ') {
  const std::vector<std::size_t> from_offsets = field_offsets(old);
  const std::vector<std::size_t> to_offsets = field_offsets(work);
  // The fast path needs equal record lengths and field counts, then every work field found by name
  // with the same type, offset and width.
  same_places_ = old.record_length() == work.record_length() && old.field_count() == work.field_count();
  for (int to = 1; to <= work.field_count(); ++to) {
    const FieldDesc& t = work.field(to);
    const int from = old.field_number(t.name);
    // A work field missing from old, or of another type, is left blank in every image.
    if (from == 0 || old.field(from).type != t.type) {
      same_places_ = false;
      continue;
    }
    const FieldDesc& f = old.field(from);
    const FieldSlice from_slice{from_offsets[static_cast<std::size_t>(from - 1)], static_cast<std::size_t>(f.width)};
    const FieldSlice to_slice{to_offsets[static_cast<std::size_t>(to - 1)], static_cast<std::size_t>(t.width)};
    same_places_ = same_places_ && from_slice.offset == to_slice.offset && f.width == t.width;
    // `field` points at work's descriptor, so work must outlive the copier.
    pairs_.push_back({from_slice, to_slice, &t, f.width == t.width && f.decimals == t.decimals});
  }
}

std::string& RecordCopier::image(std::string_view record) {
  if (same_places_) {
    image_.assign(record);
    // Byte 0 is set to a space, so a deleted record comes out undeleted, as the blank image of the
    // other path also gives.
    image_[0] = ' ';
    for (const Pair& p : pairs_)
      if (p.field->type == 'N') number(p, p.from.of(record));
    // The returned reference is to image_, which the next call overwrites.
    return image_;
  }
  image_ = blank_;
  for (const Pair& p : pairs_) {
    const std::string_view value = p.from.of(record);
    if (p.field->type != 'N') {
      p.to.put(image_, value);
    } else {
      p.to.put(image_, std::string_view());
      number(p, value);
    }
  }
  return image_;
}

void RecordCopier::number(const Pair& p, std::string_view value) {
  if (value.find_first_not_of(' ') == std::string_view::npos) {
    p.to.put(image_, std::string_view());
    return;
  }
  // Only a text already in this field's written form is copied verbatim. For example, "12.5" of an
  // N(8,1) field going into N(8,2) is written again as 12.50. A value too wide for the field comes
  // back as nullopt and leaves it blank.
  if (p.same_form && stored_as_written(value, p.field->decimals)) {
    p.to.put(image_, value);
    return;
  }
  const std::optional<std::string> text = format_number(number_in(value), p.field->width, p.field->decimals);
  p.to.put(image_, text ? std::string_view(*text) : std::string_view());
}

}  // namespace xb
