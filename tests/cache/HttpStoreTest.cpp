// The HTTP store against the test nginx and against servers that do not
// answer: refused writes are reported once, with the status and never the
// credentials; a server that cannot be reached or stays silent costs at
// most the timeout once, and the store answers at once afterwards.
#include "StoreBackends.h"

#include "cache/HttpStore.h"

#include "core/Sha256.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelt::test {
namespace {
namespace fs = std::filesystem;
using namespace kelt::cache;
using Clock = std::chrono::steady_clock;

struct Refusal {
  const char* name;
  const char* area;
  // The credentials file's line; empty for none.
  const char* credentials;
  std::size_t bytes;
  const char* status;
};

class WriteRefused : public StoreServerTest,
                     public testing::WithParamInterface<Refusal> {
protected:
  void SetUp() override { RequireServerFor(Backend::HttpBasic); }
};

TEST_P(WriteRefused, IsReportedOnceWithoutTheSecret) {
  const Refusal& row = GetParam();
  const std::string base = Server().Url() + row.area + "/" + row.name + "/";
  HttpStoreConfig config{base, true, {}, std::chrono::seconds(5), nullptr};
  if (*row.credentials) {
    std::string error;
    config.credentials =
        ReadCredentials(dir.Write("credentials", row.credentials), error);
    ASSERT_TRUE(error.empty()) << error;
  }
  HttpStore store(config);
  const BlobFile first = MakeBlobFile(dir, "one", row.bytes, 1);
  const BlobFile second = MakeBlobFile(dir, "two", row.bytes, 2);

  const StoreReply refused = store.PutBlob(first.ref, first.path);
  EXPECT_EQ(refused.status, ReplyStatus::Failed);
  EXPECT_NE(refused.message.find(row.status), std::string::npos)
      << refused.message;
  EXPECT_NE(refused.message.find("refused a write"), std::string::npos);
  if (*row.credentials) {
    const std::string line = row.credentials;
    const std::string secret = line.substr(line.rfind(':') + 1);
    EXPECT_EQ(refused.message.find(secret), std::string::npos);
  }
  const StoreReply again = store.PutBlob(second.ref, second.path);
  EXPECT_EQ(again.status, ReplyStatus::Failed);
  EXPECT_TRUE(again.message.empty()) << again.message;
  const std::string root =
      Server().Directory() + "/www/" + row.area + "/" + row.name;
  EXPECT_FALSE(fs::exists(root + "/cas/" + first.ref.sha256));
  EXPECT_FALSE(fs::exists(root + "/cas/" + second.ref.sha256));
  // Reading goes on.
  EXPECT_EQ(store.HasBlob(first.ref).status, ReplyStatus::Missing);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WriteRefused,
    testing::Values(Refusal{"BasicWithoutCredentials", "basic", "", 100, "401"},
                    Refusal{"BasicWrongPassword", "basic",
                            "basic kelt:wrong-password", 100, "401"},
                    Refusal{"BearerWithoutToken", "bearer", "", 100, "401"},
                    Refusal{"BearerWrongToken", "bearer",
                            "bearer not-the-token", 100, "401"},
                    Refusal{"TooLarge", "small", "", 200000, "413"}),
    [](const auto& row) { return std::string(row.param.name); });

// The 413 row needs the right credentials, which only the server knows.
TEST_F(StoreServerTest, TooLargeWithGoodCredentialsIs413) {
  RequireServerFor(Backend::HttpBasic);
  std::string error;
  HttpStore store({Server().Url() + "small/ok/", true,
                   ReadCredentials(Server().Credentials("small"), error),
                   std::chrono::seconds(5), nullptr});
  const BlobFile big = MakeBlobFile(dir, "big", 200000, 3);
  const BlobFile fits = MakeBlobFile(dir, "fits", 1000, 4);
  const StoreReply refused = store.PutBlob(big.ref, big.path);
  EXPECT_NE(refused.message.find("413"), std::string::npos) << refused.message;
  // A 413 is about one entry: smaller ones are still written.
  EXPECT_TRUE(store.PutBlob(fits.ref, fits.path).Ok());
}

// A local port that refuses connections, or accepts them and never
// answers.
class DeadServer {
public:
  explicit DeadServer(bool listens) {
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Bound but not listening, the port refuses; listening, the kernel
    // completes the connection and nobody ever reads the request.
    if (listens)
      ::listen(m_socket, 16);
  }
  ~DeadServer() { ::close(m_socket); }
  std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/cache/";
  }

private:
  int m_socket = -1;
  int m_port = 0;
};

struct Unreachable {
  const char* name;
  bool listens;
  // Which call meets the server first.
  enum class Call { GetAction, HasBlob, GetBlob, PutBlob } call;
};

class ServerDown : public testing::TestWithParam<Unreachable> {
protected:
  TempDir dir;
};

TEST_P(ServerDown, CostsAtMostTheTimeoutOnce) {
  const Unreachable& row = GetParam();
  const DeadServer server(row.listens);
  const auto timeout = std::chrono::milliseconds(400);
  HttpStore store({server.Url(), true, {}, timeout, nullptr});
  const BlobFile blob = MakeBlobFile(dir, "blob", 1000, 5);
  const auto call = [&](Unreachable::Call which) {
    switch (which) {
    case Unreachable::Call::GetAction:
      return StoreReply(store.GetAction(blob.ref.sha256));
    case Unreachable::Call::HasBlob:
      return store.HasBlob(blob.ref);
    case Unreachable::Call::GetBlob:
      return store.GetBlob(blob.ref, dir / "out");
    case Unreachable::Call::PutBlob:
      return store.PutBlob(blob.ref, blob.path);
    }
    return StoreReply{};
  };

  const auto start = Clock::now();
  const StoreReply first = call(row.call);
  const auto spent = Clock::now() - start;
  EXPECT_EQ(first.status, ReplyStatus::Failed);
  EXPECT_NE(first.message.find("cannot be reached"), std::string::npos)
      << first.message;
  // The timeout, and the client's progress checks (about one a second)
  // for a stalled body.
  EXPECT_LT(spent, timeout + std::chrono::milliseconds(1500));
  EXPECT_FALSE(fs::exists(dir / "out"));

  // Down for the rest of the run: every call fails at once, silently.
  const auto later = Clock::now();
  for (auto each : {Unreachable::Call::GetAction, Unreachable::Call::HasBlob,
                    Unreachable::Call::GetBlob, Unreachable::Call::PutBlob}) {
    const StoreReply reply = call(each);
    EXPECT_EQ(reply.status, ReplyStatus::Failed);
    EXPECT_TRUE(reply.message.empty()) << reply.message;
  }
  EXPECT_LT(Clock::now() - later, timeout);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ServerDown,
    testing::Values(
        Unreachable{"RefusedGetAction", false, Unreachable::Call::GetAction},
        Unreachable{"SilentGetAction", true, Unreachable::Call::GetAction},
        Unreachable{"SilentHasBlob", true, Unreachable::Call::HasBlob},
        Unreachable{"SilentGetBlob", true, Unreachable::Call::GetBlob},
        Unreachable{"SilentPutBlob", true, Unreachable::Call::PutBlob}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(HttpStoreWhere, NeverShowsCredentialsInTheUrl) {
  HttpStore store({"http://kelt:secret@127.0.0.1:9/cache",
                   false,
                   {},
                   std::chrono::seconds(1),
                   nullptr});
  EXPECT_EQ(store.Where(), "http://127.0.0.1:9/cache/");
}

} // namespace
} // namespace kelt::test
