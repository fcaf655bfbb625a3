// The numbered list of agricultural product lines for 2015, with the source of
// each coefficient, checked at compile time to be in line order, and the label
// each line is shown by.
#include "app/data/product_lines.hpp"

#include "xbase/cp850/cp850.hpp"
#include "xbase/num/strings.hpp"

namespace app {

namespace {

using namespace xb::literals;
using namespace xb::cp850::literals;

// Tax year 2015 (Orden HAP/2222/2014): the index groups of anexo I in the annex's order, then
// the three crops whose index the order's additional provision sets in place of the annex's.
// The transformed coefficient is the annex's index for the farmer's own processes of
// transformation; where the order gives none, it repeats the coefficient. Line n is the n-th
// product-line row of data/rentabla.txt.
constexpr ProductLine kLines[] = {
    {1, "Remol./carne",
     "Agrícola: remolacha azucarera. Ganadera: porcino de carne, bovino de carne, ovino de carne, "
     "caprino de carne, avicultura y cunicultura"_cp850,
     "0.13"_dec, "0.23"_dec, "Anexo I, índice 0,13 (transformación 0,23)"_cp850},
    {2, "Forestal >30a", "Forestal con un período medio de corta superior a 30 años"_cp850, "0.13"_dec, "0.23"_dec,
     "Anexo I, índice 0,13 (transformación 0,23)"_cp850},
    {3, "Cereal/hortic",
     "Agrícola: cereales, cítricos, frutos secos, horticultura, leguminosas, uva para vino de mesa sin "
     "denominación de origen, productos del olivo y hongos para el consumo humano. Ganadera: porcino de "
     "cría, bovino de cría, ovino de leche, caprino de leche y apicultura"_cp850,
     "0.26"_dec, "0.36"_dec, "Anexo I, índice 0,26 (transformación 0,36)"_cp850},
    {4, "Forest.<=30a", "Forestal con un período medio de corta igual o inferior a 30 años"_cp850, "0.26"_dec,
     "0.36"_dec, "Anexo I, índice 0,26 (transformación 0,36)"_cp850},
    {5, "Vino DO/leche",
     "Agrícola: uva para vino de mesa con denominación de origen y oleaginosas. Ganadera: bovino de leche "
     "y otras actividades ganaderas no comprendidas en otros apartados. Forestal: extracción de resina"_cp850,
     "0.32"_dec, "0.42"_dec, "Anexo I, índice 0,32 (transformación 0,42)"_cp850},
    {6, "Raíz/forraje"_cp850,
     "Agrícola: raíces, tubérculos, forrajes, arroz, algodón, frutos no cítricos, tabaco (véase la línea "
     "11) y otros productos agrícolas no comprendidos en otros apartados"_cp850,
     "0.37"_dec, "0.47"_dec, "Anexo I, índice 0,37 (transformación 0,47)"_cp850},
    {7, "Textil/acces.",
     "Agrícola: plantas textiles y uva de mesa (véase la línea 9). Actividades accesorias realizadas por "
     "agricultores, ganaderos o titulares de actividades forestales. Servicios de cría, guarda y engorde "
     "de aves"_cp850,
     "0.42"_dec, "0.52"_dec, "Anexo I, índice 0,42 (transformación 0,52)"_cp850},
    {8, "Otros servic.",
     "Otros trabajos y servicios accesorios realizados por agricultores, ganaderos o titulares de "
     "actividades forestales. Servicios de cría, guarda y engorde de ganado, excepto aves"_cp850,
     "0.56"_dec, "0.56"_dec, "Anexo I, índice 0,56 (sin índice de transformación: el mismo)"_cp850},
    {9, "Uva de mesa", "Uva de mesa", "0.32"_dec, "0.32"_dec,
     "Disposición adicional, 0,32 en lugar del anexo I (sin índice de transformación: el mismo)"_cp850},
    {10, "Flores/plant.", "Flores y plantas ornamentales", "0.32"_dec, "0.32"_dec,
     "Disposición adicional, 0,32 en lugar del anexo I (sin índice de transformación: el mismo)"_cp850},
    {11, "Tabaco", "Tabaco", "0.26"_dec, "0.26"_dec,
     "Disposición adicional, 0,26 en lugar del anexo I (sin índice de transformación: el mismo)"_cp850},
};

consteval bool lines_in_order() {
  int n = 0;
  for (const ProductLine& p : kLines)
    if (p.line != ++n || p.label.empty() || p.label.size() > std::size_t{kProductLabelWidth}) return false;
  return n <= 17;
}
static_assert(lines_in_order(), "product lines are numbered 1.. in order, at most 17, labels of 1 to 13 bytes");

}  // namespace

std::span<const ProductLine> product_lines() { return kLines; }

std::string product_line_label(int line) {
  for (const ProductLine& p : product_lines())
    if (p.line == line) return xb::padr(std::string(p.label), kProductLabelWidth).substr(0, kProductLabelWidth);
  return std::string(kProductLabelWidth, ' ');
}

}  // namespace app
