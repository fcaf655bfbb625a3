// Links a library of the program on its own (see src/CMakeLists.txt): nothing
// to run, the link itself is the check.
int main() { return 0; }
