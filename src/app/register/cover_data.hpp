// The working copies of the cover data: what the entry of the cover data
// (ENTRACAR) creates for its two pages and hands to both. Page 1 (DATOS1) holds
// the tax period, the declarant, the family's address and tax codes and the
// spouse; page 2 (DATOS11) the children, the other relatives, the children's
// other parent and the legal representative.
//
// Every copy is named after the family-record field it copies, with the prefix
// M (`MCOMUNFAM` copies `COMUNIDAD`); text copies hold code page 850 bytes at
// the field's width. Arrays are 1-based: element 0 is a spare nobody reads.
//
// The family-wide variables the pages share with the rest of the program
// (MNUMERO, MNOMBRE, MREGISLIS, MCOMUNIDAD, MCONYUCOM, MMENUDECLA, MPASA) stay
// in the Session.
//
// Nothing here fails.
#pragma once

#include <string>
#include <vector>

#include "app/register/person_popups.hpp"
#include "app/shell/session.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace app {

// The person arrays (A_SEXO, A_NACI ...) are part of the working copies: both
// pages and their pop-ups work on them, and the bindings load and save them.
struct CoverData : PersonArrays {
  // ---- Page 1: the family record's fields ----
  std::string MDELEG = std::string(20, ' ');     // DELEG (carried unchanged)
  std::string MADMIN = std::string(20, ' ');     // ADMIN (carried unchanged)
  std::string MCODIGADM = std::string(5, ' ');   // CODIGADM (carried unchanged)
  xb::Decimal MCOMUNFAM = 0;                     // COMUNIDAD: the family's region
  xb::Date MPERIODO;                             // PERIODO: last day of the period
  std::string MREGIMMAT = " ";                   // REGIMMAT: marital regime
  std::string MCODIGVIA = std::string(5, ' ');   // CODIGVIA
  std::string MNOMBRVIA = std::string(29, ' ');  // NOMBRVIA, positions 1 to 29
  std::string MCAMBIVIA = " ";                   // NOMBRVIA, position 30 (carried unchanged)
  std::string MNUMERVIA = std::string(7, ' ');   // NUMERVIA
  std::string MESCALVIA = std::string(2, ' ');   // ESCALVIA
  std::string MPISOVIA = std::string(2, ' ');    // PISOVIA
  std::string MPUERTVIA = std::string(2, ' ');   // PUERTVIA
  std::string MTELEFONO = std::string(10, ' ');  // TELEFONO
  std::string MCODIGPOS = std::string(5, ' ');   // CODIGPOS
  std::string MMUNIC = std::string(18, ' ');     // MUNIC
  std::string MPROVI = std::string(18, ' ');     // PROVI
  std::string MDECLACLA = "+";                   // DECLACLA: always "+" once saved
  std::string MDECLADNI = std::string(10, ' ');  // DECLADNI
  std::string MDECLANOM = std::string(35, ' ');  // DECLANOM
  xb::Decimal MDECLAANO = 0;                     // DECLAANO (carried unchanged)
  std::string MDECLADIS = " ";                   // DECLADIS
  std::string MDECLACEU = " ";                   // DECLACEU
  std::string MDECLAEXT = " ";                   // DECLAEXT
  std::string MDECLAASI = " ";                   // DECLAASI
  std::string MCONYUCLA = " ";                   // CONYUCLA: " " none, "+" files, "-" does not
  std::string MCONYUDNI = std::string(10, ' ');  // CONYUDNI
  std::string MCONYUNOM = std::string(35, ' ');  // CONYUNOM
  xb::Decimal MCONYUANO = 0;                     // CONYUANO (carried unchanged)
  std::string MCONYUDIS = " ";                   // CONYUDIS
  std::string MCONYUCEU = " ";                   // CONYUCEU
  xb::Decimal MCOMUNCON = 0;                     // the spouse's region (spouse record's COMUNIDAD)
  xb::Date MINICIO;                              // first day of the period: 1 January 2015
  // The states the saves write back into the family record.
  std::string MELEDECLAR = " ";  // ELEDECLAR
  std::string MPATIMPRES = " ";  // PATIMPRES, first character
  // The family is being created by this entry of the cover data: its numbering
  // appends its record with a new family's states, which both pages keep.
  bool new_family = false;

  // ---- Page 2: children n 1 to 6 (fields 33 to 80) ----
  std::vector<std::string> A_HIJOCLA = std::vector<std::string>(7, " ");
  std::vector<std::string> A_HIJODNI = std::vector<std::string>(7, std::string(10, ' '));
  std::vector<std::string> A_HIJONOM = std::vector<std::string>(7, std::string(35, ' '));
  std::vector<std::string> A_HIJOPAR = std::vector<std::string>(7, std::string(5, ' '));
  std::vector<std::string> A_HIJOFAM = std::vector<std::string>(7, " ");
  std::vector<std::string> A_HIJODIS = std::vector<std::string>(7, " ");
  std::vector<std::string> A_HIJOCON = std::vector<std::string>(7, " ");
  std::vector<std::string> A_HIJOCEU = std::vector<std::string>(7, " ");
  // ---- Page 2: other relatives n 1 to 4 (fields 81 to 108) ----
  std::vector<std::string> A_OTRODNI = std::vector<std::string>(5, std::string(10, ' '));
  std::vector<std::string> A_OTRONOM = std::vector<std::string>(5, std::string(35, ' '));
  std::vector<std::string> A_OTROPAR = std::vector<std::string>(5, std::string(5, ' '));
  std::vector<std::string> A_OTROFAM = std::vector<std::string>(5, " ");
  std::vector<std::string> A_OTRODIS = std::vector<std::string>(5, " ");
  std::vector<std::string> A_OTROCON = std::vector<std::string>(5, " ");
  std::vector<xb::Decimal> A_OTRORED = std::vector<xb::Decimal>(5, xb::Decimal(0));
  // ---- Page 2: the children's other parent and the legal representative ----
  std::string MCUSTODNIF = std::string(10, ' ');
  std::string MCUSTODNOM = std::string(35, ' ');
  std::string MREPRESDNI = std::string(10, ' ');
  std::string MREPRESNOM = std::string(35, ' ');
  std::string MTEXTOCONV;  // hint of the living-together fields
};

// Page 2 of the cover data: the children, the other relatives, the other parent
// and the representative. Starts with a display pass; saves into the family
// record and the children's person records.
void DATOS11(Session& s, CoverData& c);

}  // namespace app
