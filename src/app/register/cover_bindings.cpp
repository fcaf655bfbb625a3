// The record bindings of the cover data, each built once from rows of field
// name and working copy: the family record's fields of both pages, the person
// blocks repeated per person under their field-name prefixes, and what a save
// writes into the declarant's, the spouse's and each filing child's record.
#include "app/register/cover_bindings.hpp"

#include <array>
#include <string>

namespace app {

namespace {

using C = CoverData;
using Row = FieldBinding<C>;
constexpr auto kLoad = Direction::kLoad;
constexpr auto kSave = Direction::kSave;

// The block of person p under the field-name prefix of its slot ("DECLA",
// "CONYU", "HIJO3"): sex, birth, change of address, the four flags carried
// unchanged (the third field, a number kept as read, is not bound), the
// country; a child's block adds adoption and death (child index `child`).
void person_block(std::vector<Row>& rows, const std::string& prefix, int p, Direction dir, int child = 0) {
  rows.push_back({prefix + "SEX", &C::A_SEXO, p, {}, dir});
  rows.push_back({prefix + "NAC", &C::A_NACI, p, {}, dir});
  rows.push_back({prefix + "CAM", &C::A_CAMB, p, {}, dir});
  rows.push_back({prefix + "PRI", &C::A_PRIM, p, {}, dir});
  rows.push_back({prefix + "REC", &C::A_RECT, p, {}, dir});
  rows.push_back({prefix + "CER", &C::A_CERT, p, {}, dir});
  rows.push_back({prefix + "BOR", &C::A_BORR, p, flag_plus(), dir});
  rows.push_back({prefix + "PAIC", &C::A_PAIS, p, {}, dir});
  if (child > 0) {
    rows.push_back({prefix + "ADO", &C::A_ADOP, child, {}, dir});
    rows.push_back({prefix + "FAL", &C::A_FALL, child, {}, dir});
  }
}

std::string child_prefix(int n) { return "HIJO" + std::to_string(n); }
std::string relative_prefix(int n) { return "OTRO" + std::to_string(n); }

RecordBinding<C> make_family_page1() {
  return {"LISTA15",
          "family record, cover page 1",
          {
              {"DELEG", &C::MDELEG},
              {"ADMIN", &C::MADMIN},
              {"CODIGADM", &C::MCODIGADM},
              {"COMUNIDAD", &C::MCOMUNFAM},
              {"PERIODO", &C::MPERIODO},
              {"REGIMMAT", &C::MREGIMMAT, codes(" GS34")},
              {"CODIGVIA", &C::MCODIGVIA},
              {"NOMBRVIA", &C::MNOMBRVIA, slice(1, 29)},
              {"NOMBRVIA", &C::MCAMBIVIA, slice(30, 1), codes(" +")},
              {"NUMERVIA", &C::MNUMERVIA},
              {"ESCALVIA", &C::MESCALVIA},
              {"PISOVIA", &C::MPISOVIA},
              {"PUERTVIA", &C::MPUERTVIA},
              {"TELEFONO", &C::MTELEFONO},
              {"CODIGPOS", &C::MCODIGPOS},
              {"MUNIC", &C::MMUNIC},
              {"PROVI", &C::MPROVI},
              {"DECLACLA", &C::MDECLACLA},
              {"DECLADNI", &C::MDECLADNI},
              {"DECLANOM", &C::MDECLANOM},
              {"DECLAANO", &C::MDECLAANO},
              {"DECLADIS", &C::MDECLADIS, codes(" 123")},
              {"DECLACEU", &C::MDECLACEU},
              {"DECLAEXT", &C::MDECLAEXT, codes("+1-23")},
              {"DECLAASI", &C::MDECLAASI, plus_reads_as("1")},
              {"CONYUCLA", &C::MCONYUCLA},
              {"CONYUDNI", &C::MCONYUDNI},
              {"CONYUNOM", &C::MCONYUNOM},
              {"CONYUANO", &C::MCONYUANO},
              {"CONYUDIS", &C::MCONYUDIS, codes(" 123")},
              {"CONYUCEU", &C::MCONYUCEU},
              {"ELEDECLAR", &C::MELEDECLAR, kLoad},
              {"PATIMPRES", &C::MPATIMPRES, slice(1, 1), kLoad},
          }};
}

RecordBinding<C> make_family_persons_1_2() {
  RecordBinding<C> b{"LISTA15", "family record, persons 1 and 2", {}};
  person_block(b.rows, "DECLA", 1, Direction::kBoth);
  person_block(b.rows, "CONYU", 2, Direction::kBoth);
  return b;
}

RecordBinding<C> make_family_page2() {
  RecordBinding<C> b{"LISTA15", "family record, cover page 2", {}};
  for (int n = 1; n <= 6; ++n) {
    const std::string h = child_prefix(n);
    b.rows.push_back({h + "CLA", &C::A_HIJOCLA, n});
    b.rows.push_back({h + "DNI", &C::A_HIJODNI, n});
    b.rows.push_back({h + "NOM", &C::A_HIJONOM, n});
    b.rows.push_back({h + "PAR", &C::A_HIJOPAR, n});
    b.rows.push_back({h + "FAM", &C::A_HIJOFAM, n});
    b.rows.push_back({h + "DIS", &C::A_HIJODIS, n, codes(" 123")});
    b.rows.push_back({h + "CON", &C::A_HIJOCON, n});
    b.rows.push_back({h + "CEU", &C::A_HIJOCEU, n, codes(" 12")});
  }
  for (int n = 1; n <= 4; ++n) {
    const std::string o = relative_prefix(n);
    b.rows.push_back({o + "DNI", &C::A_OTRODNI, n});
    b.rows.push_back({o + "NOM", &C::A_OTRONOM, n});
    b.rows.push_back({o + "PAR", &C::A_OTROPAR, n});
    b.rows.push_back({o + "FAM", &C::A_OTROFAM, n});
    b.rows.push_back({o + "DIS", &C::A_OTRODIS, n, codes(" 123")});
    b.rows.push_back({o + "CON", &C::A_OTROCON, n});
    b.rows.push_back({o + "RED", &C::A_OTRORED, n});
  }
  b.rows.push_back({"CUSTODNIF", &C::MCUSTODNIF});
  b.rows.push_back({"CUSTODNOM", &C::MCUSTODNOM});
  b.rows.push_back({"REPRESDNI", &C::MREPRESDNI});
  b.rows.push_back({"REPRESNOM", &C::MREPRESNOM});
  return b;
}

RecordBinding<C> make_family_persons_3_12() {
  RecordBinding<C> b{"LISTA15", "family record, children's and relatives' blocks", {}};
  for (int n = 1; n <= 6; ++n) person_block(b.rows, child_prefix(n), n + 2, Direction::kBoth, n);
  for (int n = 1; n <= 4; ++n) {
    const std::string o = relative_prefix(n);
    b.rows.push_back({o + "NAC", &C::A_NACI, 8 + n});
    b.rows.push_back({o + "ADO", &C::A_ADOP, 6 + n});
    b.rows.push_back({o + "FAL", &C::A_FALL, 6 + n});
    b.rows.push_back({o + "NIV", &C::A_NIVE, n});
  }
  return b;
}

RecordBinding<C> make_declarant_record() {
  RecordBinding<C> b{"LISTA15",
                     "declarant's record",
                     {
                         {"DECLADNI", &C::MDECLADNI, kSave},
                         {"DECLANOM", &C::MDECLANOM, kSave},
                         {"DECLAANO", &C::MDECLAANO, kSave},
                         {"DECLADIS", &C::MDECLADIS, kSave},
                         {"COMUNIDAD", &C::MCOMUNFAM, kSave},
                         {"DECLACEU", &C::MDECLACEU, kSave},
                         {"CONYUCLA", &C::MCONYUCLA, kSave},
                         {"CONYUDNI", &C::MCONYUDNI, kSave},
                         {"CONYUNOM", &C::MCONYUNOM, kSave},
                         {"CONYUANO", &C::MCONYUANO, kSave},
                         {"CONYUDIS", &C::MCONYUDIS, kSave},
                         {"CONYUCEU", &C::MCONYUCEU, kSave},
                     }};
  person_block(b.rows, "DECLA", 1, kSave);
  person_block(b.rows, "CONYU", 2, kSave);
  return b;
}

// The spouse's record holds the spouse as its own person and the declarant as
// the partner.
RecordBinding<C> make_spouse_record() {
  RecordBinding<C> b{"LISTA15",
                     "spouse's record",
                     {
                         {"DECLADNI", &C::MCONYUDNI, kSave},
                         {"DECLANOM", &C::MCONYUNOM, kSave},
                         {"DECLAANO", &C::MCONYUANO, kSave},
                         {"DECLADIS", &C::MCONYUDIS, kSave},
                         {"DECLACEU", &C::MCONYUCEU, kSave},
                         {"CONYUCLA", &C::MDECLACLA, kSave},
                         {"CONYUDNI", &C::MDECLADNI, kSave},
                         {"CONYUNOM", &C::MDECLANOM, kSave},
                         {"CONYUANO", &C::MDECLAANO, kSave},
                         {"CONYUDIS", &C::MDECLADIS, kSave},
                         {"CONYUCEU", &C::MDECLACEU, kSave},
                         {"COMUNIDAD", &C::MCOMUNCON, kSave},
                     }};
  person_block(b.rows, "DECLA", 2, kSave);
  person_block(b.rows, "CONYU", 1, kSave);
  return b;
}

// A filing child's record: the child's own data in the person fields and block 1.
RecordBinding<C> make_child_record(int n) {
  RecordBinding<C> b{"LISTA15",
                     "child's record",
                     {
                         {"DECLADNI", &C::A_HIJODNI, n, {}, kSave},
                         {"DECLANOM", &C::A_HIJONOM, n, {}, kSave},
                         {"DECLADIS", &C::A_HIJODIS, n, {}, kSave},
                         {"DECLACEU", &C::A_HIJOCEU, n, {}, kSave},
                     }};
  person_block(b.rows, "DECLA", n + 2, kSave);
  return b;
}

}  // namespace

const RecordBinding<CoverData>& family_page1() {
  static const RecordBinding<CoverData> b = make_family_page1();
  return b;
}

const RecordBinding<CoverData>& family_persons_1_2() {
  static const RecordBinding<CoverData> b = make_family_persons_1_2();
  return b;
}

const RecordBinding<CoverData>& family_page2() {
  static const RecordBinding<CoverData> b = make_family_page2();
  return b;
}

const RecordBinding<CoverData>& family_persons_3_12() {
  static const RecordBinding<CoverData> b = make_family_persons_3_12();
  return b;
}

const RecordBinding<CoverData>& declarant_record() {
  static const RecordBinding<CoverData> b = make_declarant_record();
  return b;
}

const RecordBinding<CoverData>& spouse_record() {
  static const RecordBinding<CoverData> b = make_spouse_record();
  return b;
}

const RecordBinding<CoverData>& child_record(int n) {
  static const std::array<RecordBinding<CoverData>, 6> b = {make_child_record(1), make_child_record(2),
                                                            make_child_record(3), make_child_record(4),
                                                            make_child_record(5), make_child_record(6)};
  return b.at(static_cast<std::size_t>(n - 1));
}

std::vector<BindingFields> register_bindings() {
  std::vector<BindingFields> all = {binding_fields(family_page1()), binding_fields(family_persons_1_2()),
                                    binding_fields(family_page2()), binding_fields(family_persons_3_12()),
                                    binding_fields(declarant_record()), binding_fields(spouse_record())};
  for (int n = 1; n <= 6; ++n) all.push_back(binding_fields(child_record(n)));
  return all;
}

}  // namespace app
