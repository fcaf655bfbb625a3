// A Session for the calculation tests: its own temporary data folder and a
// scripted console that nothing is typed into (the calculation shows nothing).
#pragma once

#include "app/shell/session.hpp"
#include "console/console.hpp"
#include "console/scripted_backend.hpp"
#include "support/temp_dir.hpp"

namespace app::calc::test {

struct CalcSession {
  test_support::TempDir dir;
  con::ScriptedBackend backend;
  con::Console console{backend};
  Session s{console, dir.path()};
};

}  // namespace app::calc::test
