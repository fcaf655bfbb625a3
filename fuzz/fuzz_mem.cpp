// Memory-variable file reader on arbitrary bytes: it must either hand back
// variables or throw MemError, never crash. What it hands back must write out
// and read back with the same names, types, texts, dates and logicals.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "xbase/mem/mem_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::string_view prefix : {std::string_view("MMEM"), std::string_view("")}) {
    xb::MemVars vars;
    try {
      vars = xb::decode_mem(bytes, prefix);
    } catch (const xb::MemError&) {
      continue;
    }
    xb::MemVars again = xb::decode_mem(xb::encode_mem(vars), "");
    if (again.size() != vars.size()) std::abort();
    auto a = again.begin();
    for (const xb::MemVar& v : vars) {
      if (a->name != v.name || a->value.index() != v.value.index()) std::abort();
      if (xb::mem_type(v.value) != 'N' && !(a->value == v.value)) std::abort();
      ++a;
    }
  }
  return 0;
}
