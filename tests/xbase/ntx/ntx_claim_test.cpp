// An index file taken from the stations before it is replaced by another file
// (file maintenance's index rebuild): one try of the write lock, refused while
// a station reads the file or has it open exclusively, nothing written until
// the caller marks the file unfinished; and the flush of an index file to disk
// before its rename.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ntx_test_util.hpp"
#include "support/fault_injection.hpp"

using namespace ntx_test;
using test_support::FaultInjector;
using test_support::FileOp;
using xb::NtxBuilder;
using xb::NtxError;
using xb::NtxIndex;
using xb::NtxOpenMode;

namespace {


// The kind of the NtxError that `f` throws; nullopt when it throws none.
std::optional<NtxError::Kind> kind_of(const std::function<void()>& f) {
  NtxError::Kind kind = NtxError::Kind::usage;
  if (error_of(f, &kind) == "no error") return std::nullopt;
  return kind;
}

}  // namespace

TEST(NtxClaim, OneTryRefusedWhileAStationHoldsTheFileAndNothingWrittenUntilMarked) {
  TempDir dir;
  const std::string path = dir / "RENTA15.NDX";
  build(path, kRenta, kThreeItems);
  const Bytes old = read_file(path);

  NtxIndex reader = NtxIndex::open(path, NtxOpenMode::shared, kRenta);
  {
    std::optional<NtxIndex::Hold> hold(reader.hold_read());  // a station in the middle of a walk
    EXPECT_FALSE(NtxIndex::try_claim(path, kRenta).has_value());
    EXPECT_EQ(lock_held(path, F_WRLCK), F_RDLCK);  // the reader's lock only: the try left nothing
  }
  {
    // A lock this process keeps past a station's operation does not refuse it.
    EXPECT_EQ(walk(reader), kThreeItems);
    std::optional<NtxIndex> claim = NtxIndex::try_claim(path, kRenta);
    ASSERT_TRUE(claim.has_value());
    EXPECT_EQ(lock_held(path, F_RDLCK), F_WRLCK);
    EXPECT_EQ(read_file(path), old);
    EXPECT_EQ(kind_of([&] { claim->seek("  71"); }), NtxError::Kind::usage);
  }
  // Let go of without a mark: the file as it was, the lock free.
  EXPECT_EQ(lock_held(path, F_WRLCK), F_UNLCK);
  EXPECT_EQ(read_file(path), old);
  EXPECT_EQ(walk(reader), kThreeItems);

  {
    std::optional<NtxIndex> claim = NtxIndex::try_claim(path, kRenta);
    ASSERT_TRUE(claim.has_value());
    claim->mark_unfinished();
    const Bytes now = read_file(path);
    EXPECT_EQ(now[4] | now[5] | now[6] | now[7], 0);  // root offset 0
    EXPECT_EQ(Bytes(now.begin() + 1024, now.end()), Bytes(old.begin() + 1024, old.end()));
  }
  // A station that had the file open is told to take the index afresh.
  EXPECT_EQ(kind_of([&] { reader.go_top(); }), NtxError::Kind::needs_rebuild);
  EXPECT_EQ(kind_of([&] { NtxIndex::open(path, NtxOpenMode::shared, kRenta); }), NtxError::Kind::needs_rebuild);

  // Refused while a station has the file open exclusively; a missing file is not found.
  {
    const std::string other = dir / "IMPRE15.NDX";
    build(other, kRenta, kThreeItems);
    NtxIndex alone = NtxIndex::open(other, NtxOpenMode::exclusive, kRenta);
    EXPECT_FALSE(NtxIndex::try_claim(other, kRenta).has_value());
  }
  EXPECT_EQ(kind_of([&] { NtxIndex::try_claim(dir / "NONE.NDX", kRenta); }), NtxError::Kind::not_found);
  // An object not claimed has nothing to mark.
  NtxIndex plain = NtxIndex::open(dir / "IMPRE15.NDX", NtxOpenMode::shared, kRenta);
  EXPECT_EQ(kind_of([&] { plain.mark_unfinished(); }), NtxError::Kind::usage);
}

TEST(NtxClaim, CommitFlushesTheFileToDiskAndSaysWhenItCannot) {
  TempDir dir;
  const std::string path = dir / "RENTA15.NTM";
  NtxBuilder entries(6);
  for (const auto& [k, r] : kThreeItems) entries.add(k, r);
  {
    FaultInjector count({FileOp::fsync, 0});
    NtxIndex::create(path, NtxOpenMode::exclusive, kRenta, entries).commit();
    EXPECT_EQ(count.calls(FileOp::fsync, "RENTA15.NTM"), 1);
  }
  NtxIndex ix = NtxIndex::open(path, NtxOpenMode::exclusive, kRenta);
  FaultInjector fail({FileOp::fsync, 1, EIO});
  try {
    ix.commit();
    ADD_FAILURE() << "no error";
  } catch (const NtxError& e) {
    EXPECT_EQ(e.kind(), NtxError::Kind::io);
    EXPECT_EQ(e.sys_error(), EIO);
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}
