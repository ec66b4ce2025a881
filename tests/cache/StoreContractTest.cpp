// What every backend promises, one row per backend: the local store, a
// shared directory, and the test nginx with basic credentials and with a
// bearer token. Blobs and records round trip; damaged and cut-short blobs
// are misses (said once, removed from the local store); a record is served
// only with all its blobs; two processes writing one key leave one good
// entry; a read-only shared store refuses writes once.
#include "StoreBackends.h"

#include "cache/ActionEntries.h"

#include "core/Sha256.h"

#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kelt::test {
namespace {
namespace fs = std::filesystem;
using namespace kelt::cache;

class StoreContract : public StoreServerTest,
                      public testing::WithParamInterface<Backend> {
protected:
  void SetUp() override { RequireServerFor(GetParam()); }
  StoreUnderTest Store(StoreOptions options = {}) {
    return StoreServerTest::Store(GetParam(), options);
  }
  bool Local() const { return GetParam() == Backend::Local; }
};

TEST_P(StoreContract, BlobsAndRecordsRoundTrip) {
  StoreUnderTest s = Store();
  const BlobFile bit = MakeBlobFile(dir, "top.bit", 200000, 1);
  const BlobFile rpt = MakeBlobFile(dir, "top.rpt", 10, 2);
  const RecordFixture f =
      MakeRecord(dir, "step implement\r\n",
                 {{"impl/top.bit", bit}, {"impl/top.rpt", rpt}});
  const std::string key = ActionKeyOf(f.record);

  EXPECT_EQ(LookUpRecord(*s.store, key).status, ReplyStatus::Missing);
  EXPECT_EQ(s.store->HasBlob(bit.ref).status, ReplyStatus::Missing);
  const StoreReply published = PublishRecord(*s.store, f.record, f.files);
  ASSERT_TRUE(published.Ok()) << published.message;

  const RecordLookup found = LookUpRecord(*s.store, key);
  ASSERT_TRUE(found.Hit()) << found.message;
  EXPECT_EQ(found.record, f.record);
  for (const BlobRef& blob : BlobsOf(found.record)) {
    const std::string out = dir / ("restored-" + blob.sha256);
    const StoreReply got = s.store->GetBlob(blob, out);
    ASSERT_TRUE(got.Ok()) << got.message;
    EXPECT_EQ(ReadBytes(out), ReadBytes(f.files.at(blob.sha256)));
  }
  // The record as stored is the canonical text.
  EXPECT_EQ(s.store->GetAction(key).bytes, WriteActionRecord(f.record));
}

TEST_P(StoreContract, AbsentEntriesAreMissesThatLeaveNoFile) {
  StoreUnderTest s = Store();
  const BlobRef nothing{Sha256Hex("never stored"), 12};
  const std::string out = dir / "out";
  EXPECT_EQ(s.store->GetAction(Sha256Hex("no key")).status,
            ReplyStatus::Missing);
  EXPECT_EQ(s.store->HasBlob(nothing).status, ReplyStatus::Missing);
  const StoreReply got = s.store->GetBlob(nothing, out);
  EXPECT_EQ(got.status, ReplyStatus::Missing);
  EXPECT_TRUE(got.message.empty()) << got.message;
  EXPECT_FALSE(fs::exists(out));
  // A name that is not a digest never reaches a path.
  EXPECT_EQ(s.store->GetAction("../../etc/passwd").status, ReplyStatus::Failed);
  EXPECT_EQ(s.store->PutBlob({"../x", 1}, dir / "out").status,
            ReplyStatus::Failed);
}

TEST_P(StoreContract, RecordWhoseBlobIsGoneIsAMiss) {
  StoreUnderTest s = Store();
  const BlobFile bit = MakeBlobFile(dir, "top.bit", 5000, 3);
  const BlobFile rpt = MakeBlobFile(dir, "top.rpt", 700, 4);
  const RecordFixture f =
      MakeRecord(dir, "step implement\r\n",
                 {{"impl/top.bit", bit}, {"impl/top.rpt", rpt}});
  ASSERT_TRUE(PublishRecord(*s.store, f.record, f.files).Ok());
  fs::remove(s.root + "/cas/" + rpt.ref.sha256);

  const RecordLookup found = LookUpRecord(*s.store, ActionKeyOf(f.record));
  EXPECT_FALSE(found.Hit());
  EXPECT_EQ(found.status, ReplyStatus::Missing);
  // Publishing again mends it.
  ASSERT_TRUE(PublishRecord(*s.store, f.record, f.files).Ok());
  EXPECT_TRUE(LookUpRecord(*s.store, ActionKeyOf(f.record)).Hit());
}

TEST_P(StoreContract, UnusableRecordsAreMisses) {
  StoreUnderTest s = Store();
  const BlobFile bit = MakeBlobFile(dir, "top.bit", 100, 5);
  const RecordFixture f = MakeRecord(dir, "step synth\r\n", {{"top.gnl", bit}});
  ASSERT_TRUE(PublishRecord(*s.store, f.record, f.files).Ok());
  const std::string good = ActionKeyOf(f.record);
  const std::string text = s.store->GetAction(good).bytes;
  ASSERT_FALSE(text.empty());

  // A good record filed under another key (a key text that does not hash
  // to its name), and a damaged one.
  const std::string misfiled = Sha256Hex("another key");
  const std::string damaged = Sha256Hex("damaged");
  fs::copy_file(s.root + "/ac/" + good, s.root + "/ac/" + misfiled);
  std::ofstream(s.root + "/ac/" + damaged, std::ios::binary)
      << text.substr(0, text.size() / 2);
  for (const std::string& key : {misfiled, damaged}) {
    SCOPED_TRACE(key == misfiled ? "misfiled" : "damaged");
    const RecordLookup found = LookUpRecord(*s.store, key);
    EXPECT_EQ(found.status, ReplyStatus::Missing);
    EXPECT_NE(found.message.find("is not used"), std::string::npos)
        << found.message;
    EXPECT_EQ(fs::exists(s.root + "/ac/" + key), !Local());
  }
  EXPECT_TRUE(LookUpRecord(*s.store, good).Hit());
}

TEST_P(StoreContract, NotReproducibleStepsStayOffSharedStores) {
  StoreUnderTest s = Store();
  const BlobFile bit = MakeBlobFile(dir, "top.bit", 100, 6);
  RecordFixture f = MakeRecord(dir, "step timesim\r\n", {{"top.sdf", bit}});
  f.record.reproducible = false;
  const StoreReply put = PublishRecord(*s.store, f.record, f.files);
  EXPECT_EQ(put.Ok(), Local()) << put.message;
  EXPECT_EQ(fs::exists(s.root + "/ac/" + ActionKeyOf(f.record)), Local());
}

TEST_P(StoreContract, TwoWritersOfOneKeyLeaveOneGoodEntry) {
  StoreUnderTest s = Store();
  const BlobFile bit = MakeBlobFile(dir, "top.bit", 4 << 20, 7);
  const auto writer = [&](const std::string& facts) {
    return ShellQuote(KELT_CACHE_WRITER) + " publish " + ShellQuote(s.kind) +
           " " + ShellQuote(s.location) + " " +
           ShellQuote(s.credentials.empty() ? "-" : s.credentials) + " " +
           ShellQuote(bit.path) + " " + ShellQuote(facts) + " 40 " +
           ShellQuote(s.root);
  };
  // Both run at once; the shell waits for both and fails if either did.
  int status = 0;
  const std::string said =
      RunShell("(" + writer("first") + ") & a=$!; (" + writer("second") +
                   ") & b=$!; wait $a && wait $b 2>&1",
               &status);
  ASSERT_EQ(status, 0) << said;

  ActionRecord expected;
  expected.key = "two writers";
  const std::string key = ActionKeyOf(expected);
  const RecordLookup found = LookUpRecord(*s.store, key);
  ASSERT_TRUE(found.Hit()) << found.message;
  EXPECT_TRUE(found.record.facts == "first" || found.record.facts == "second")
      << found.record.facts;
  const StoreReply got = s.store->GetBlob(bit.ref, dir / "restored");
  ASSERT_TRUE(got.Ok()) << got.message;
  // Nothing half-written is left beside the entries.
  for (const char* folder : {"ac", "cas"}) {
    for (const auto& e : fs::directory_iterator(s.root + "/" + folder))
      EXPECT_EQ(e.path().filename().string().front() != '.', true) << e.path();
  }
}

// The local store is always written; the shared ones only when asked.
class SharedStore : public StoreContract {};

TEST_P(SharedStore, ReadOnlyRefusesWritesOnce) {
  StoreUnderTest s = Store({.writable = false});
  const BlobFile bit = MakeBlobFile(dir, "top.bit", 100, 8);
  const StoreReply first = s.store->PutBlob(bit.ref, bit.path);
  EXPECT_EQ(first.status, ReplyStatus::Failed);
  EXPECT_NE(first.message.find("read-only"), std::string::npos)
      << first.message;
  const StoreReply second = s.store->PutAction(Sha256Hex("k"), "record");
  EXPECT_EQ(second.status, ReplyStatus::Failed);
  EXPECT_TRUE(second.message.empty()) << second.message;
  EXPECT_FALSE(fs::exists(s.root + "/cas/" + bit.ref.sha256));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, StoreContract,
    testing::Values(Backend::Local, Backend::SharedDirectory,
                    Backend::HttpBasic, Backend::HttpBearer),
    [](const auto& row) { return BackendName(row.param); });

INSTANTIATE_TEST_SUITE_P(Backends, SharedStore,
                         testing::Values(Backend::SharedDirectory,
                                         Backend::HttpBasic,
                                         Backend::HttpBearer),
                         [](const auto& row) {
                           return BackendName(row.param);
                         });

// Damage done to a stored blob, by row: the read is a miss with one
// message, the destination is left without a file, and the local store
// removes the blob.
enum class Damage { OneByteChanged, CutShort, CutShortSizeUnknown };

class DamagedBlob
    : public StoreServerTest,
      public testing::WithParamInterface<std::tuple<Backend, Damage>> {
protected:
  void SetUp() override { RequireServerFor(std::get<0>(GetParam())); }
};

TEST_P(DamagedBlob, IsAMissSaidOnceAndRemovedLocally) {
  const auto [backend, damage] = GetParam();
  StoreUnderTest s = Store(backend);
  const BlobFile bit = MakeBlobFile(dir, "top.bit", 70000, 9);
  ASSERT_TRUE(s.store->PutBlob(bit.ref, bit.path).Ok());
  const std::string stored = s.root + "/cas/" + bit.ref.sha256;
  std::string bytes = ReadBytes(stored);
  ASSERT_EQ(bytes.size(), 70000u);
  if (damage == Damage::OneByteChanged)
    bytes[31337] = static_cast<char>(bytes[31337] ^ 0x20);
  else
    bytes.resize(40000);
  std::ofstream(stored, std::ios::binary | std::ios::trunc) << bytes;

  BlobRef asked = bit.ref;
  if (damage == Damage::CutShortSizeUnknown)
    asked.size = -1;
  const std::string out = dir / "restored";
  const StoreReply got = s.store->GetBlob(asked, out);
  EXPECT_EQ(got.status, ReplyStatus::Missing);
  const char* said = damage == Damage::CutShort ? "cut short" : "damaged";
  EXPECT_NE(got.message.find(said), std::string::npos) << got.message;
  EXPECT_NE(got.message.find(bit.ref.sha256), std::string::npos);
  EXPECT_FALSE(fs::exists(out));
  const bool local = backend == Backend::Local;
  EXPECT_EQ(fs::exists(stored), !local);
  // Removed, the blob is a plain miss afterwards: the message came once.
  if (local) {
    const StoreReply again = s.store->GetBlob(asked, out);
    EXPECT_EQ(again.status, ReplyStatus::Missing);
    EXPECT_TRUE(again.message.empty()) << again.message;
  }
  // Its record is not served.
  const RecordFixture f =
      MakeRecord(dir, "step implement\r\n", {{"impl/top.bit", bit}});
  if (damage == Damage::CutShort && !local) {
    ASSERT_TRUE(
        s.store->PutBlob(f.record.log, f.files.at(f.record.log.sha256)).Ok());
    ASSERT_TRUE(
        s.store->PutAction(ActionKeyOf(f.record), WriteActionRecord(f.record))
            .Ok());
    EXPECT_FALSE(LookUpRecord(*s.store, ActionKeyOf(f.record)).Hit());
  }
}

std::string DamageName(Damage damage) {
  switch (damage) {
  case Damage::OneByteChanged:
    return "OneByteChanged";
  case Damage::CutShort:
    return "CutShort";
  case Damage::CutShortSizeUnknown:
    return "CutShortSizeUnknown";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(
    Backends, DamagedBlob,
    testing::Combine(testing::Values(Backend::Local, Backend::SharedDirectory,
                                     Backend::HttpBasic, Backend::HttpBearer),
                     testing::Values(Damage::OneByteChanged, Damage::CutShort,
                                     Damage::CutShortSizeUnknown)),
    [](const auto& row) {
      return BackendName(std::get<0>(row.param)) + "_" +
             DamageName(std::get<1>(row.param));
    });

} // namespace
} // namespace kelt::test
