// The local store's cap: least recently used entries go first, a use makes
// an entry new again, a pinned blob is never taken while its pin lives (and
// a pin left by a process that died protects nothing), and a record whose
// blob was evicted is a miss.
#include "StoreBackends.h"

#include "cache/ActionEntries.h"
#include "cache/Eviction.h"

#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelt::test {
namespace {
namespace fs = std::filesystem;
using namespace kelt::cache;

constexpr std::int64_t kCap = 10000;
constexpr std::size_t kBlob = 1000;

class LocalEviction : public testing::Test {
protected:
  void SetUp() override {
    s = MakeStore(Backend::Local, nullptr, dir, "local",
                  {.writable = true, .maxBytes = kCap});
  }
  BlobFile Put(int n) {
    BlobFile blob = MakeBlobFile(dir, "b" + std::to_string(n), kBlob,
                                 static_cast<unsigned>(n) + 100);
    const StoreReply put = s.store->PutBlob(blob.ref, blob.path);
    EXPECT_TRUE(put.Ok()) << put.message;
    return blob;
  }
  bool Stored(const BlobFile& blob) const {
    return fs::exists(s.root + "/cas/" + blob.ref.sha256);
  }
  // Stamps a stored entry as used `ago` in the past.
  void UsedAgo(const BlobFile& blob, std::chrono::seconds ago) const {
    fs::last_write_time(s.root + "/cas/" + blob.ref.sha256,
                        fs::file_time_type::clock::now() - ago);
  }
  // Fills the store with blobs so new that eviction must take older ones.
  void Fill(int from, int count) {
    for (int i = from; i < from + count; ++i)
      Put(i);
  }

  TempDir dir;
  StoreUnderTest s;
};

TEST_F(LocalEviction, KeepsTheCapAndTheNewest) {
  std::vector<BlobFile> blobs;
  for (int i = 0; i < 30; ++i) {
    blobs.push_back(Put(i));
    UsedAgo(blobs.back(), std::chrono::seconds(100 - i));
    EXPECT_LE(StoredBytes(s.root), kCap) << "after blob " << i;
  }
  EXPECT_TRUE(Stored(blobs.back()));
  EXPECT_FALSE(Stored(blobs.front()));
}

TEST_F(LocalEviction, AUseMakesAnEntryNewAgain) {
  std::vector<BlobFile> blobs;
  for (int i = 0; i < 9; ++i) {
    blobs.push_back(Put(i));
    UsedAgo(blobs.back(), std::chrono::seconds(100 - i));
  }
  // The oldest is read; the second oldest is now the least recently used.
  ASSERT_TRUE(s.store->GetBlob(blobs[0].ref, dir / "out").Ok());
  Fill(100, 2);
  EXPECT_TRUE(Stored(blobs[0]));
  EXPECT_FALSE(Stored(blobs[1]));
  EXPECT_LE(StoredBytes(s.root), kCap);
}

TEST_F(LocalEviction, NeverTakesAPinnedBlob) {
  std::vector<BlobFile> blobs;
  for (int i = 0; i < 9; ++i) {
    blobs.push_back(Put(i));
    UsedAgo(blobs.back(), std::chrono::seconds(100 - i));
  }
  {
    const std::unique_ptr<BlobPin> pin = s.store->Pin({blobs[0].ref.sha256});
    ASSERT_NE(pin, nullptr);
    Fill(100, 20);
    EXPECT_TRUE(Stored(blobs[0]));
    EXPECT_FALSE(Stored(blobs[1]));
    EXPECT_LE(StoredBytes(s.root), kCap);
  }
  // Released, it is old and goes with the next eviction.
  UsedAgo(blobs[0], std::chrono::seconds(500));
  Fill(200, 3);
  EXPECT_FALSE(Stored(blobs[0]));
  EXPECT_TRUE(fs::is_empty(s.root + "/pins"));
}

TEST_F(LocalEviction, APinLeftByADeadProcessProtectsNothing) {
  const BlobFile old = Put(0);
  UsedAgo(old, std::chrono::seconds(500));
  int status = 0;
  const std::string said =
      RunShell(ShellQuote(KELT_CACHE_WRITER) + " pin-and-die " +
                   ShellQuote(s.root) + " " + old.ref.sha256 + " 2>&1",
               &status);
  ASSERT_EQ(status, 0) << said;
  ASSERT_FALSE(fs::is_empty(s.root + "/pins"));
  Fill(1, 12);
  EXPECT_FALSE(Stored(old));
  EXPECT_TRUE(fs::is_empty(s.root + "/pins"));
}

TEST_F(LocalEviction, ARecordWhoseBlobWasEvictedIsAMiss) {
  const BlobFile bit = MakeBlobFile(dir, "top.bit", 3000, 1);
  const RecordFixture f =
      MakeRecord(dir, "step implement\r\n", {{"impl/top.bit", bit}});
  ASSERT_TRUE(PublishRecord(*s.store, f.record, f.files).Ok());
  const std::string key = ActionKeyOf(f.record);
  ASSERT_TRUE(LookUpRecord(*s.store, key).Hit());
  UsedAgo(bit, std::chrono::seconds(500));
  Fill(1, 8);
  ASSERT_FALSE(Stored(bit));
  ASSERT_TRUE(fs::exists(s.root + "/ac/" + key));
  EXPECT_EQ(LookUpRecord(*s.store, key).status, ReplyStatus::Missing);
}

} // namespace
} // namespace kelt::test
