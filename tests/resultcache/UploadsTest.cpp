// Writing a step's result to the shared stores in the background: the
// step's end does not wait for a slow store, the entry is there once the
// uploads are finished, a store that never answers is stopped at the end
// rather than waited for, and a hit from a shared store is kept in the
// local one within its cap.
#include "Checkout.h"

#include "cache/DirectoryStore.h"
#include "cache/HttpStore.h"
#include "resultcache/StepCache.h"
#include "resultcache/Uploads.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace kelt::resultcache {
namespace {

namespace fs = std::filesystem;
using test::Checkout;

const flow::UpdateNode& Implementation() {
  return flow::NodeOf(flow::UpdateStage::Implementation);
}

int Entries(const std::string& root, const char* area) {
  int n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(fs::path(root) / area, ec);
       it != fs::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

// A gate the test opens; a store behind it blocks every write until then
// (or a minute, so that a step's end that waited for it fails instead of
// hanging).
struct Gate {
  void Open() {
    {
      const std::lock_guard lock(mutex);
      open = true;
    }
    changed.notify_all();
  }
  bool WaitOpen() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::minutes(1),
                            [this] { return open; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
};

// A shared directory whose writes wait for the gate.
class GatedStore final : public cache::ResultStore {
public:
  GatedStore(const std::string& root, Gate& gate)
      : m_store({root, cache::StoreKind::SharedDirectory, true, 0}),
        m_gate(gate) {}
  cache::StoreKind Kind() const override { return m_store.Kind(); }
  std::string Where() const override { return m_store.Where(); }
  bool Writable() const override { return true; }
  cache::ActionReply GetAction(std::string_view key) override {
    return m_store.GetAction(key);
  }
  cache::StoreReply PutAction(std::string_view key,
                              std::string_view bytes) override {
    if (!m_gate.WaitOpen())
      return cache::StoreReply::Fault("the gate was never opened");
    return m_store.PutAction(key, bytes);
  }
  cache::StoreReply HasBlob(const cache::BlobRef& blob) override {
    return m_store.HasBlob(blob);
  }
  cache::StoreReply GetBlob(const cache::BlobRef& blob,
                            const std::string& destination) override {
    return m_store.GetBlob(blob, destination);
  }
  cache::StoreReply PutBlob(const cache::BlobRef& blob,
                            const std::string& source) override {
    if (!m_gate.WaitOpen())
      return cache::StoreReply::Fault("the gate was never opened");
    return m_store.PutBlob(blob, source);
  }

private:
  cache::DirectoryStore m_store;
  Gate& m_gate;
};

// A local port that accepts connections and never answers.
class SilentServer {
public:
  SilentServer() {
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    ::listen(m_socket, 16);
  }
  ~SilentServer() { ::close(m_socket); }
  std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/cache/";
  }

private:
  int m_socket = -1;
  int m_port = 0;
};

std::unique_ptr<cache::ResultStore> Local(const std::string& root,
                                          std::int64_t cap = 0) {
  return std::make_unique<cache::DirectoryStore>(
      cache::DirectoryStoreConfig{root, cache::StoreKind::Local, true, cap});
}
std::unique_ptr<cache::ResultStore> Shared(const std::string& root,
                                           bool writable) {
  return std::make_unique<cache::DirectoryStore>(cache::DirectoryStoreConfig{
      root, cache::StoreKind::SharedDirectory, writable, 0});
}

StepCache Open(std::vector<std::unique_ptr<cache::ResultStore>> stores,
               std::vector<std::string>* said) {
  return StepCache(
      std::move(stores),
      [](const flow::DesignFiles&) {
        return provenance::Device{"QF1200", "QF1204", "3", "84", "QF1204-84-3"};
      },
      [](const std::string&) { return std::optional<std::string>(); },
      [said](const std::string& text) { said->push_back(text); });
}

std::vector<std::unique_ptr<cache::ResultStore>>
List(std::unique_ptr<cache::ResultStore> a,
     std::unique_ptr<cache::ResultStore> b = nullptr) {
  std::vector<std::unique_ptr<cache::ResultStore>> stores;
  stores.push_back(std::move(a));
  if (b)
    stores.push_back(std::move(b));
  return stores;
}

void RunAndPublish(Checkout& c, StepCache& cache) {
  const flow::DesignFiles design = c.Schematic();
  flow::StepFacts planned = PlannedInputs(Implementation(), design);
  planned.startedNs = flow::NowNs() - 41'000'000'000;
  flow::StepFacts facts = planned;
  facts.endedNs = flow::NowNs();
  for (const char* name : {"B.bit", "B.OUT"})
    facts.outputs.push_back(flow::TakeFacts(
        c.dir.Write(std::string("work/proj/") + name,
                    std::string("made from B: ") + name + "\r\n"),
        true));
  cache.Publish({Implementation(), design, planned, facts, {}, nullptr});
}

std::optional<flow::RestoredStep> Restore(Checkout& c, StepCache& cache) {
  const flow::DesignFiles design = c.Schematic();
  const flow::StepFacts planned = PlannedInputs(Implementation(), design);
  const std::optional<flow::StepFacts> none;
  return cache.Restore({Implementation(), design, planned, none});
}

TEST(Uploads, AStepsEndDoesNotWaitForASlowStoreAndTheEntryArrives) {
  Checkout first;
  const std::string local = first.dir / "local";
  const std::string shared = first.dir / "shared";
  Gate gate;
  std::vector<std::string> said;
  StepCache cache = Open(List(Local(local), Shared(shared, true)), &said);
  cache.SetUploads(
      std::make_unique<Uploads>(
          List(std::make_unique<GatedStore>(shared, gate)), nullptr),
      std::chrono::seconds(5), 0);
  RunAndPublish(first, cache);
  // Publish is back while the shared store still holds its writes: only
  // the local store has the entry yet.
  EXPECT_EQ(Entries(local, "ac"), 1);
  EXPECT_EQ(Entries(shared, "ac"), 0);
  EXPECT_EQ(Entries(shared, "cas"), 0);
  gate.Open();
  EXPECT_EQ(cache.FinishUploads(), 0);
  EXPECT_EQ(Entries(shared, "ac"), 1);
  EXPECT_TRUE(said.empty()) << said.front();

  // The uploaded entry serves a checkout that has only the shared store.
  Checkout second;
  StepCache reader = Open(List(Shared(shared, false)), &said);
  const auto restored = Restore(second, reader);
  ASSERT_TRUE(restored) << (said.empty() ? "" : said.front());
  EXPECT_EQ(second.dir.Read("work/proj/B.bit"), "made from B: B.bit\r\n");
}

// The uploads read the local store's blobs, not the products: a product
// the next step rewrites before the upload runs is sent as it was.
TEST(Uploads, AProductRewrittenBeforeItsUploadIsSentAsItWas) {
  Checkout first;
  const std::string local = first.dir / "local";
  const std::string shared = first.dir / "shared";
  Gate gate;
  std::vector<std::string> said;
  StepCache cache = Open(List(Local(local), Shared(shared, true)), &said);
  cache.SetUploads(
      std::make_unique<Uploads>(
          List(std::make_unique<GatedStore>(shared, gate)), nullptr),
      std::chrono::seconds(5), 0);
  RunAndPublish(first, cache);
  first.dir.Write("work/proj/B.bit", "the next step's bytes\r\n");
  gate.Open();
  EXPECT_EQ(cache.FinishUploads(), 0);
  EXPECT_TRUE(said.empty()) << said.front();
  Checkout second;
  StepCache reader = Open(List(Shared(shared, false)), &said);
  ASSERT_TRUE(Restore(second, reader)) << (said.empty() ? "" : said.front());
  EXPECT_EQ(second.dir.Read("work/proj/B.bit"), "made from B: B.bit\r\n");
}

// A server that takes the connection and never answers: the step's end is
// not held up, and the end of the program stops the upload after the
// quiet time rather than after the server's own (long) timeout.
TEST(Uploads, AnUploadToAServerThatNeverAnswersIsStoppedAtTheEnd) {
  Checkout first;
  const SilentServer server;
  auto control = std::make_shared<cache::TransferControl>();
  std::vector<std::string> said;
  StepCache cache = Open(List(Local(first.dir / "local")), &said);
  cache.SetUploads(
      std::make_unique<Uploads>(
          List(std::make_unique<cache::HttpStore>(cache::HttpStoreConfig{
              server.Url(), true, {}, std::chrono::minutes(10), control})),
          control),
      std::chrono::milliseconds(200), 0);
  RunAndPublish(first, cache);
  EXPECT_EQ(cache.FinishUploads(), 1);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said.front().find("1 upload of the result cache was not finished"),
            std::string::npos)
      << said.front();
}

struct KeptRow {
  const char* name;
  std::int64_t localCap; // 0: none
  bool kept;
};

class HitFromSharedStore : public testing::TestWithParam<KeptRow> {};

// A hit from the shared store is kept in the local one (in the
// background), so the next restore needs no shared store; a record larger
// than the local cap allows is not.
TEST_P(HitFromSharedStore, IsKeptInTheLocalStoreWithinItsCap) {
  const KeptRow row = GetParam();
  Checkout first;
  const std::string shared = first.dir / "shared";
  std::vector<std::string> said;
  {
    StepCache producer = Open(List(Shared(shared, true)), &said);
    RunAndPublish(first, producer);
  }
  ASSERT_EQ(Entries(shared, "ac"), 1);

  Checkout second;
  const std::string local = second.dir / "local";
  StepCache cache =
      Open(List(Local(local, row.localCap), Shared(shared, false)), &said);
  cache.SetUploads(
      std::make_unique<Uploads>(
          List(Local(local, row.localCap), Shared(shared, false)), nullptr),
      std::chrono::seconds(5), row.localCap);
  const auto restored = Restore(second, cache);
  ASSERT_TRUE(restored) << (said.empty() ? "" : said.front());
  EXPECT_EQ(restored->words.rfind("restored from the shared cache", 0), 0u)
      << restored->words;
  EXPECT_EQ(cache.FinishUploads(), 0);
  EXPECT_TRUE(said.empty()) << said.front();

  Checkout third;
  StepCache localOnly = Open(List(Local(local, row.localCap)), &said);
  const auto again = Restore(third, localOnly);
  EXPECT_EQ(again.has_value(), row.kept);
  if (again) {
    EXPECT_EQ(again->words.rfind("restored from the local cache", 0), 0u)
        << again->words;
    EXPECT_EQ(third.dir.Read("work/proj/B.OUT"), "made from B: B.OUT\r\n");
  } else {
    EXPECT_EQ(Entries(local, "ac"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HitFromSharedStore,
    testing::Values(KeptRow{"NoCap", 0, true},
                    KeptRow{"RoomyCap", 1 << 20, true},
                    KeptRow{"CapBelowTheRecord", 40, false}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt::resultcache
