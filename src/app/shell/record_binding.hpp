// Record bindings: which working variable of a screen holds which field of a
// record. A binding is a table of rows (field name, working variable, stored
// code set), walked by one load and one save:
//
//   const RecordBinding<CoverData> kFamily{"LISTA15", "family record", {
//       {"DECLADNI", &CoverData::MDECLADNI},
//       {"DECLADIS", &CoverData::MDECLADIS, codes(" 123")},   // others load as " "
//       {"HIJO1CLA", &CoverData::A_HIJOCLA, 1},               // an array element
//       {"NOMBRVIA", &CoverData::MNOMBRVIA, slice(1, 29)},    // positions 1 to 29
//       {"DELEG", &CoverData::MDELEG, Direction::kLoad},       // read, never written
//   }};
//   kFamily.load(c, area);   // the current record into the variables
//   kFamily.save(c, area);   // the variables into the current record
//
// Variables are members of the working-copy struct W (texts, numbers, dates, or
// 1-based arrays of them). The field names of every binding are checked against
// the shipped table layouts when the shipped data are built (tools/
// check_bindings), so a misspelt name fails the build rather than a save.
//
// Stored code sets: `codes(" 123")` loads a stored one-character value outside
// the set as a blank; `flag_plus()` is the stored "+" / blank of a flag that the
// screens hold as "1" / "0"; `plus_reads_as("1")` turns a stored "+" of earlier
// years into that code on load.
//
// Errors: a name missing from the table throws the runtime's error (the build
// check keeps that from happening with the shipped tables).
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"
#include "xbase/num/strings.hpp"
#include "xbase/workarea/work_area.hpp"

namespace app {

enum class Direction { kBoth, kLoad, kSave };

// How the stored text of a field becomes the working text and back.
struct StoredCodes {
  std::function<std::string(const std::string& stored)> load;  // empty: as stored
  std::function<std::string(const std::string& working)> save;  // empty: as held
};

// A stored one-character value outside `allowed` loads as a blank.
inline StoredCodes codes(std::string_view allowed) {
  return {[allowed](const std::string& stored) {
            return stored.size() == 1 && allowed.find(stored[0]) != std::string_view::npos ? stored
                                                                                            : std::string(" ");
          },
          {}};
}
// A flag stored as "+" or blank and held as "1" or "0".
inline StoredCodes flag_plus() {
  return {[](const std::string& stored) { return std::string(stored == "+" ? "1" : "0"); },
          [](const std::string& working) { return std::string(working == "1" ? "+" : " "); }};
}
// A stored "+" (the code of earlier years) loads as `code`.
inline StoredCodes plus_reads_as(std::string_view code) {
  return {[code](const std::string& stored) { return stored == "+" ? std::string(code) : stored; }, {}};
}

// Positions `first` (1-based) to `first` + `length` - 1 of a text field.
struct Slice {
  int first = 0;  // 0: the whole field
  int length = 0;
};
inline Slice slice(int first, int length) { return {first, length}; }

template <class W>
class FieldBinding {
 public:
  using Text = std::string W::*;
  using Number = xb::Decimal W::*;
  using Day = xb::Date W::*;
  using Texts = std::vector<std::string> W::*;
  using Numbers = std::vector<xb::Decimal> W::*;
  using Days = std::vector<xb::Date> W::*;
  using Member = std::variant<Text, Number, Day, Texts, Numbers, Days>;

  // The rows of a binding table are written as brace lists of these:
  //   {"DECLADNI", &W::MDECLADNI}                 both ways, as stored
  //   {"DECLADIS", &W::MDECLADIS, codes(" 123")}  with a stored code set
  //   {"DELEG", &W::MDELEG, Direction::kLoad}      one way only
  //   {"NOMBRVIA", &W::MNOMBRVIA, slice(1, 29)}   part of a text field
  //   {"HIJO1CLA", &W::A_HIJOCLA, 1}               element 1 of an array
  FieldBinding(std::string field, Member member, StoredCodes stored = {}, Direction dir = Direction::kBoth)
      : field_(std::move(field)), member_(member), stored_(std::move(stored)), dir_(dir) {}
  FieldBinding(std::string field, Member member, Direction dir) : FieldBinding(std::move(field), member, StoredCodes{}, dir) {}
  FieldBinding(std::string field, Member member, Slice part, Direction dir = Direction::kBoth)
      : field_(std::move(field)), member_(member), dir_(dir), part_(part) {}
  FieldBinding(std::string field, Member member, Slice part, StoredCodes stored, Direction dir = Direction::kBoth)
      : field_(std::move(field)), member_(member), stored_(std::move(stored)), dir_(dir), part_(part) {}
  FieldBinding(std::string field, Member member, int index, StoredCodes stored = {}, Direction dir = Direction::kBoth)
      : field_(std::move(field)), member_(member), index_(index), stored_(std::move(stored)), dir_(dir) {}

  const std::string& field() const { return field_; }
  Direction direction() const { return dir_; }
  // The field type the variable needs: 'C' text, 'N' number, 'D' date.
  char kind() const {
    return std::visit(
        [](auto m) -> char {
          using V = std::remove_cvref_t<decltype(std::declval<W&>().*m)>;
          if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::vector<std::string>>) return 'C';
          if constexpr (std::is_same_v<V, xb::Decimal> || std::is_same_v<V, std::vector<xb::Decimal>>) return 'N';
          return 'D';
        },
        member_);
  }

  void load(W& w, const xb::WorkArea& a) const {
    if (dir_ == Direction::kSave) return;
    std::visit(
        [&](auto m) {
          auto& v = slot(w, m);
          using V = std::remove_reference_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::string>) {
            std::string t = a.text(field_);
            if (part_.first > 0) t = xb::padr(t, part_.first - 1 + part_.length).substr(part_.first - 1, part_.length);
            v = stored_.load ? stored_.load(t) : t;
          } else if constexpr (std::is_same_v<V, xb::Decimal>) {
            v = a.number(field_);
          } else {
            v = a.date(field_);
          }
        },
        member_);
  }

  void save(const W& w, xb::WorkArea& a) const {
    if (dir_ == Direction::kLoad) return;
    std::visit(
        [&](auto m) {
          const auto& v = slot(w, m);
          using V = std::remove_cvref_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::string>) {
            std::string t = stored_.save ? stored_.save(v) : v;
            if (part_.first > 0) {
              std::string whole = xb::padr(a.text(field_), part_.first - 1 + part_.length);
              whole.replace(static_cast<std::size_t>(part_.first - 1), static_cast<std::size_t>(part_.length),
                            xb::padr(t, part_.length));
              t = std::move(whole);
            }
            a.set_text(field_, t);
          } else if constexpr (std::is_same_v<V, xb::Decimal>) {
            a.set_number(field_, v);
          } else {
            a.set_date(field_, v);
          }
        },
        member_);
  }

 private:
  template <class T>
  T& slot(W& w, T W::*m) const {
    return w.*m;
  }
  template <class T>
  T& slot(W& w, std::vector<T> W::*m) const {
    return (w.*m).at(static_cast<std::size_t>(index_));
  }
  template <class T>
  const T& slot(const W& w, T W::*m) const {
    return w.*m;
  }
  template <class T>
  const T& slot(const W& w, std::vector<T> W::*m) const {
    return (w.*m).at(static_cast<std::size_t>(index_));
  }

  std::string field_;
  Member member_;
  int index_ = 0;
  StoredCodes stored_;
  Direction dir_ = Direction::kBoth;
  Slice part_;
};

// The rows of one binding, with the table they belong to (for the build check).
template <class W>
struct RecordBinding {
  std::string table;  // "LISTA15"
  std::string name;   // what the rows are: "family record, cover page 1"
  std::vector<FieldBinding<W>> rows;

  void load(W& w, const xb::WorkArea& a) const {
    for (const FieldBinding<W>& r : rows) r.load(w, a);
  }
  void save(const W& w, xb::WorkArea& a) const {
    for (const FieldBinding<W>& r : rows) r.save(w, a);
  }
  std::vector<std::string> fields() const {
    std::vector<std::string> names;
    for (const FieldBinding<W>& r : rows) names.push_back(r.field());
    return names;
  }
  std::string kinds() const {
    std::string k;
    for (const FieldBinding<W>& r : rows) k += r.kind();
    return k;
  }
};

// What the build check reads: every binding's table and field names.
struct BindingFields {
  std::string table;
  std::string name;
  std::vector<std::string> fields;
  std::string kinds;  // the type each field must have: 'C', 'N' or 'D'
};
template <class W>
BindingFields binding_fields(const RecordBinding<W>& b) {
  return {b.table, b.name, b.fields(), b.kinds()};
}

}  // namespace app
