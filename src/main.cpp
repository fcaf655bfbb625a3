// QUIRMEDA: entry point. The program shell is built on top of the runtime in
// src/xbase; until it exists the binary only reports its version.
#include <cstdio>

int main() {
  std::puts("QUIRMEDA 2015");
  return 0;
}
