// An office's families and return items written straight into the tables of a
// data folder, as the cover screens and the item screens would have left them,
// for the tests that start from a ready family (the calculations, the displays,
// the prints):
//
//   test_support::OfficeBuilder b(dir.path());   // installed tables, or the shipped files
//   b.family(7)
//       .declarant("GARCÍA PÉREZ, JUAN", "12345678Z")
//       .spouse("LÓPEZ RUIZ, ANA", "87654321X")
//       .child(1, "GARCÍA LÓPEZ, LUIS", /*files=*/true);
//   b.item(7, 1, "A ").valor(1, "21500.00").valor(2, "3200.50");
//   b.build();
//
// build() opens the tables through the program's own start-up steps
// (app::install_tables, then app::open_tables: the shipped templates become the
// tables, missing index files are built), appends every record through the work
// areas, so that LISTA15.NDX, RENTA15.NDX, IMPRE15.NDX and PATRI15.NDX take each
// new record, and closes the tables again. The data folder then opens in a
// Session like an office that typed these families.
//
// What a family gets (each field can be changed with set / set_person):
//  - the family record (DECLANUM 0), appended first: DECLACLA "+", the
//    declarant's DECLADNI and DECLANOM, COMUNIDAD 12 (Madrid), PERIODO
//    31-12-2015 with DIAS 365, CONYUCLA " " / "+" / "-" with CONYUDNI and
//    CONYUNOM, HIJOnCLA "+" / "-" with HIJOnDNI and HIJOnNOM, and the states of
//    a family whose returns are open: CARACTER "  " (free), ELEDECLAR " ",
//    RENIMPRES "- ", PATIMPRES "  ";
//  - a person record for each one who files, in DECLANUM order: 1 the
//    declarant (with the spouse's CONYU* fields), 2 the spouse (the
//    declarant's in CONYU*, CONYUCLA "+"), 3 to 8 children 1 to 6; each with
//    its DECLADNI, DECLANOM and the family's COMUNIDAD.
// The family counter of RENTEXTO goes up to the highest family built, as the
// numbering of a new family leaves it.
//
// Items: APARTADO given to item(), ELEMENTO numbered 1, 2, ... per family,
// person and section after the items already stored (or given with
// elemento()), every other field blank unless set.
//
// Texts are UTF-8 and stored in code page 850; amounts are xb::Decimal or a
// plain decimal text ("21500.00"). Mistakes are reported before anything is
// written, all at once, as std::invalid_argument: a character code page 850
// lacks, an amount that is not a number or does not fit its field, a field the
// table does not have or of another type, a family already in the table, an
// item of a family or person that has no record. A table that cannot be opened
// throws std::runtime_error with the program's message and the cause.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace test_support {

// The value given for one field: a code page 850 text, a number or a date.
struct FieldSetting {
  std::string field;  // as given (any letter case)
  std::variant<std::string, xb::Decimal, xb::Date> value;
};

class FamilyBuilder {
 public:
  explicit FamilyBuilder(long number) : number_(number) {}

  // The declarant (person 1): name and identification number.
  FamilyBuilder& declarant(std::string_view name, std::string_view nif);
  // The spouse; one who files is person 2 (CONYUCLA "+"), one who does not has
  // no person record (CONYUCLA "-").
  FamilyBuilder& spouse(std::string_view name, std::string_view nif = "", bool files = true);
  // The spouse's record as a cover save that ended before the family record
  // named her leaves it: person 2, whole (the declarant's in CONYU*, CONYUCLA
  // "+"), while the family record and the declarant's still name no spouse
  // (CONYUCLA " ", CONYUDNI and CONYUNOM blank).
  FamilyBuilder& spouse_not_named(std::string_view name, std::string_view nif);
  // Child n (1 to 6); one who files is person n + 2 (HIJOnCLA "+"), one who does
  // not has no person record (HIJOnCLA "-").
  FamilyBuilder& child(int n, std::string_view name, bool files, std::string_view nif = "");
  // The family's region (COMUNIDAD of the family record and every person record).
  FamilyBuilder& region(const xb::Decimal& code);

  // Any field of the family record, by name. A text for a numeric field is read
  // as a plain decimal.
  FamilyBuilder& set(std::string_view field, std::string_view utf8_text);
  FamilyBuilder& set(std::string_view field, const xb::Decimal& number);
  FamilyBuilder& set(std::string_view field, const xb::Date& date);
  // Any field of person record `declanum` (1 to 8; the person must file).
  FamilyBuilder& set_person(int declanum, std::string_view field, std::string_view utf8_text);
  FamilyBuilder& set_person(int declanum, std::string_view field, const xb::Decimal& number);
  FamilyBuilder& set_person(int declanum, std::string_view field, const xb::Date& date);

  long number() const { return number_; }
  // The persons who file, in DECLANUM order (1 always, 2 and 3 to 8 as given).
  std::vector<int> persons() const;

  // What keeps the family from being built: no declarant, settings for a
  // person who has no record.
  std::vector<std::string> problems() const;
  // The records as build() writes them: DECLANUM 0 first, then persons(); the
  // defaults first and the settings given after them.
  std::vector<std::pair<int, std::vector<FieldSetting>>> records() const;

 private:
  struct Person {
    std::string name, nif;  // code page 850
    bool files = false;
  };
  long number_;
  bool has_declarant_ = false;
  Person declarant_;
  std::optional<Person> spouse_;
  bool spouse_named_ = true;  // the family record names the spouse (spouse_not_named: not)
  std::map<int, Person> children_;  // 1..6
  xb::Decimal region_ = 12;
  std::vector<FieldSetting> family_settings_;
  std::map<int, std::vector<FieldSetting>> person_settings_;
};

class ItemBuilder {
 public:
  ItemBuilder(long family, int declanum, std::string apartado)
      : family_(family), declanum_(declanum), apartado_(std::move(apartado)) {}

  ItemBuilder& clave(std::string_view code);          // CLAVE: wealth class
  ItemBuilder& texto(std::string_view utf8_text);     // TEXTO
  ItemBuilder& elemento(long n);                      // ELEMENTO instead of the next free number
  // VALOR (wealth value), VALORANT (last year's), VALOR1 .. VALOR45.
  ItemBuilder& valor(const xb::Decimal& amount);
  ItemBuilder& valor(std::string_view amount);
  ItemBuilder& valorant(const xb::Decimal& amount);
  ItemBuilder& valorant(std::string_view amount);
  ItemBuilder& valor(int n, const xb::Decimal& amount);
  ItemBuilder& valor(int n, std::string_view amount);
  // Any other field, by name. A text for a numeric field is read as a plain decimal.
  ItemBuilder& set(std::string_view field, std::string_view utf8_text);
  ItemBuilder& set(std::string_view field, const xb::Decimal& number);
  ItemBuilder& set(std::string_view field, const xb::Date& date);

  long family() const { return family_; }
  int declanum() const { return declanum_; }
  const std::string& apartado() const { return apartado_; }
  const std::optional<long>& given_elemento() const { return elemento_; }
  const std::vector<FieldSetting>& settings() const { return settings_; }

 private:
  long family_;
  int declanum_;
  std::string apartado_;  // code page 850
  std::optional<long> elemento_;
  std::vector<FieldSetting> settings_;
};

class OfficeBuilder {
 public:
  // `dir`: a data folder holding the installed tables, or the shipped files.
  explicit OfficeBuilder(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // Family `number` (1 to 998); the same builder again when called twice.
  FamilyBuilder& family(long number);
  // A new item of family `family`, person `declanum` (0 held in common by the
  // spouses, 1 to 8), income section `apartado` (two characters, "  " for a
  // wealth-only item).
  ItemBuilder& item(long family, int declanum, std::string_view apartado);

  // Writes everything given since the last build (see the header comment);
  // nothing at all when a mistake is found.
  void build();

 private:
  std::filesystem::path dir_;
  std::deque<FamilyBuilder> families_;  // deque: the references handed out stay valid
  std::deque<ItemBuilder> items_;
};

// A UTF-8 text as code page 850; std::invalid_argument naming `what` when a
// character has no code page 850 byte or the UTF-8 is broken.
std::string to_cp850(std::string_view utf8, std::string_view what);

// A plain decimal text ("21500.00", "-3.5") as a Decimal; std::invalid_argument
// naming `what` otherwise.
xb::Decimal amount(std::string_view text, std::string_view what);

// A row of a rate table written by write_rate_table: an activity ("3") with its
// excess amount and modules (name, yield per unit; by field, 7 at most), or a
// product line ("7") whose two coefficients stand as the yields of modules 1
// and 2. A row may be written deleted.
struct RateRow {
  std::string clave, iae;
  xb::Decimal excess;
  std::vector<std::pair<std::string, xb::Decimal>> modules;
  bool deleted = false;
};

// Writes the rate table RENTABLA, in the shipped layout, at `file` (replacing
// one there) with `rows` in order.
void write_rate_table(const std::filesystem::path& file, const std::vector<RateRow>& rows);

}  // namespace test_support
