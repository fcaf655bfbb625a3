// The personal and family minimums of the income tax (the full liquidation
// after its aggregation): the personal minimum and disability of the person (of
// the declarant and the spouse in a joint return), the joint-return reduction
// [42], the share `MPART`, and, in a joint return or a return of person 1 or 2,
// the minimums for descendants (ranked by age), ascendants and their
// disabilities; each twice, for the state scale ([40], [41], [44], [45]) and for
// the regional one ([43], [176], [201], [202]), which differs for Illes Balears
// (4) and, from the third descendant, for Madrid (12). Then the stored results
// of the first finishing ([37], [87], [24]).
#pragma once

#include <array>
#include <string>

#include "app/shell/session.hpp"
#include "xbase/num/date.hpp"
#include "xbase/num/decimal.hpp"

namespace app::calc {

// A child (HIJOn fields) or another relative (OTROn fields) of the family record.
struct Relative {
  bool listed = false;          // HIJOnCLA or OTROnDNI not empty
  std::string files_own = " ";  // HIJOnCLA: "+" when the child files its own return
  std::string kind = "0";       // FAM: 0 child, 1 other descendant, 2 incapacitated, 3 child of
                                // unmarried parents, 4 both, 5 ascendant, 6 shared custody, 7 2 and 6
  xb::Date born;                // NAC (empty: year 0)
  xb::Date died;                // FAL (empty: alive)
  std::string disability = " ";  // DIS: " ", "1", "2", "3"
  std::string whose = "0";       // CON: "0" both, "1", "2", "-"
  xb::Date adopted;              // ADO
  xb::Decimal others_entitled;   // OTROnRED: other persons with the same right
  // A child that files its own return: its record's BASEGEN + BASEESP and OBLDEC
  // (0 and blank when the record is missing).
  xb::Decimal own_base;
  std::string own_obligation = " ";
};

struct MinimumFacts {
  bool joint = false;
  std::string person = "1";     // MDECLAR: the person digit of an individual return
  xb::Date born;                // DECLANAC of the person (the declarant in a joint return)
  std::string disability = " ";  // DECLADIS
  std::string spouse = " ";     // CONYUCLA: " " none, "+" spouse, "-" other
  xb::Date spouse_born;         // CONYUNAC
  std::string spouse_disability = " ";  // CONYUDIS
  std::array<Relative, 6> children;
  std::array<Relative, 4> others;
  // Stored by the first finishing on the return's record.
  xb::Decimal stored_savings_base;  // BASEESP
  xb::Decimal stored_withholdings;  // RETENCION
  xb::Decimal stored_annuities;     // ANUHIJOS
};

void minimums(Session& s, const MinimumFacts& facts);

}  // namespace app::calc
