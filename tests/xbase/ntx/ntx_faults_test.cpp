// Index files when the system refuses a file operation: the error names the file
// and the fault in the system's words, and an update of one page whose write
// fails leaves the index as it was, for this station and for the others.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "ntx_test_util.hpp"
#include "support/fault_injection.hpp"

using namespace ntx_test;
using test_support::Fault;
using test_support::FaultInjector;
using test_support::FileOp;
using xb::NtxError;
using xb::NtxIndex;
using xb::NtxKeySpec;
using xb::NtxOpenMode;

namespace {


void expect_io_error(const std::function<void()>& f, const std::string& path, int err) {
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const NtxError& e) {
    EXPECT_EQ(e.kind(), NtxError::Kind::io) << e.what();
    EXPECT_EQ(e.sys_error(), err) << e.what();
    const std::string message = e.what();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(err)), std::string::npos) << message;
  }
}

TEST(NtxFaults, AFailedFileOperationNamesTheFileAndTheFault) {
  struct Case {
    const char* what;
    Fault fault;
  } cases[] = {
      {"open", {FileOp::open, 1, EACCES}},
      {"open's lock", {FileOp::lock, 1, ENOLCK}},
      {"header", {FileOp::read, 1, EIO}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / "RENTA15.NDX";
    build(path, kRenta, kThreeItems);
    FaultInjector fail(c.fault);
    expect_io_error([&] { NtxIndex::open(path, NtxOpenMode::shared, kRenta); }, path, c.fault.error);
  }
}

TEST(NtxFaults, AOnePageUpdateWhoseWriteFailsLeavesTheIndexAsItWas) {
  struct Case {
    const char* what;
    std::function<void(NtxIndex&)> update;
  };
  const std::vector<Case> cases = {
      {"insert", [](NtxIndex& ix) { ix.insert("  73C ", 4); }},
      {"remove", [](NtxIndex& ix) { ix.remove(" 121A ", 2); }},
      {"replace", [](NtxIndex& ix) { ix.replace("  71A ", "  51A ", 1); }},
  };
  for (const Case& c : cases) {
    for (int n = 1; n <= 2; ++n) {  // the header's counter, then the page
      SCOPED_TRACE(std::string(c.what) + ", write " + std::to_string(n));
      TempDir dir;
      const std::string path = dir / "RENTA15.NDX";
      build(path, kRenta, kThreeItems).verify();
      NtxIndex ix = NtxIndex::open(path, NtxOpenMode::shared, kRenta);
      NtxIndex other = NtxIndex::open(path, NtxOpenMode::shared, kRenta);
      EXPECT_EQ(walk(other), kThreeItems);  // its pages cached
      {
        FaultInjector fail({FileOp::write, n, ENOSPC});
        expect_io_error([&] { c.update(ix); }, path, ENOSPC);
        EXPECT_EQ(fail.calls(FileOp::write), n);
      }
      EXPECT_EQ(walk(ix), kThreeItems);
      EXPECT_EQ(walk(other), kThreeItems);
      NtxIndex fresh = NtxIndex::open(path, NtxOpenMode::shared, kRenta);
      EXPECT_EQ(walk(fresh), kThreeItems);
      c.update(ix);
      EXPECT_NE(walk(other), kThreeItems);  // the change is seen
      EXPECT_EQ(walk(other), walk(ix));
      ix.verify();
    }
  }
}

}  // namespace
