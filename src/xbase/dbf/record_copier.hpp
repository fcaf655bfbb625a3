// Records of one table turned into records of another, field by field as an
// append from a table matches them by name, working on the records' bytes:
// the whole-table copies (the year transfer) convert millions of records
// without a field read or write of the table each.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/dbf/table.hpp"
#include "xbase/dbf/table_layout.hpp"

namespace xb {

// Where each field starts in the records of a table (the deleted mark is byte 0).
std::vector<std::size_t> field_offsets(const Table& t);

// A field's bytes within the records of its table.
struct FieldSlice {
  std::size_t offset = 0;
  std::size_t width = 0;
  std::string_view of(std::string_view record) const { return record.substr(offset, width); }
  void put(std::string& record, std::string_view bytes) const {
    put_padded(std::span<char>(record.data() + offset, width), bytes);
  }
};

// The value of a numeric field's text: 0 when it is blank or no number.
Decimal number_in(std::string_view text);

// Whether `text` is already what an N(width, decimals) field holds for its value:
// right-aligned, an optional "-" (never before a zero), no leading zeros but the
// one before the point of a fraction, the point and exactly `decimals` digits
// after it. Such a text is written again unchanged, so it is copied as it is.
bool stored_as_written(std::string_view text, int decimals);

// A record of last year's table turned into a record of this year's, as an
// append from the table makes it: the fields of both tables matched by name,
// the others blank; numbers written again at this year's decimals (blank stays
// blank, a text that is no number is 0, a number too wide is left blank); the
// other types as they are, cut or padded. When both tables have the same fields
// in the same places (last year's table of this program), the record is copied
// whole and only the numbers not already in their written form are redone.
class RecordCopier {
 public:
  RecordCopier(const Table& old, const Table& work);

  std::string& image(std::string_view record);

 private:
  struct Pair {
    FieldSlice from;
    FieldSlice to;
    const FieldDesc* field;
    bool same_form;  // the same width and decimals on both sides
  };

  // The number `value` of last year into pair `p`'s field of the image.
  void number(const Pair& p, std::string_view value);

  std::vector<Pair> pairs_;
  std::string blank_;
  std::string image_;
  bool same_places_ = false;
};

}  // namespace xb
