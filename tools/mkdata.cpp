// mkdata: builds the shipped data files (code page 850) from their readable
// sources in data/.
//
//   mkdata <data-folder> <output-folder>
//
// Writes RENTEXTO.DBF, RENTABLA.DBF, LISTA15.RES, RENTA15.RES and RENMEMOR.RES
// into the output folder (src/app/data/shipped_data.hpp). A wrong source is
// reported as "file:line: message", one problem per line, on stderr; the exit
// code is then 1 and the output folder keeps the files it had. Exit code 2: wrong
// arguments.
#include <exception>
#include <iostream>

#include "app/data/shipped_data.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkdata <data-folder> <output-folder>\n";
    return 2;
  }
  try {
    app::build_shipped_data(argv[1], argv[2]);
  } catch (const app::DataSourceError& e) {
    std::cerr << e.what() << "\nmkdata: " << e.problems().size() << " problem(s) in the data sources; nothing written\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "mkdata: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
