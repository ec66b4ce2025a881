// What the store tests share: the test nginx (tests/support/nginx-cache.sh)
// for a whole suite, one store per backend row over a fresh area, the path
// on disk where each backend keeps an entry (so a test can damage it), and
// small record and blob fixtures.
#pragma once

#include "cache/ActionRecord.h"
#include "cache/ResultStore.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kelt::test {

// The test server, started on a free loopback port and stopped by the same
// script; Start fails the test when it cannot start.
class NginxCache {
public:
  explicit NginxCache(std::string directory) : m_dir(std::move(directory)) {}
  ~NginxCache() { Stop(); }
  // The base URL, empty with `error` set when the server did not start.
  std::string Start(std::string& error);
  void Stop();
  const std::string& Directory() const { return m_dir; }
  std::string Url() const { return m_url; }
  // The file holding the credentials for an area's writes.
  std::string Credentials(const std::string& area) const;

private:
  std::string m_dir;
  std::string m_url;
};

enum class Backend { Local, SharedDirectory, HttpBasic, HttpBearer };
std::string BackendName(Backend backend);

// A store of one backend over its own area: a directory of a TempDir, or
// <url><area>/<name>/ on the test server (stored in www/<area>/<name>).
struct StoreUnderTest {
  std::unique_ptr<cache::ResultStore> store;
  // Where its entries lie on disk ("…/ac", "…/cas" below it).
  std::string root;
  // How a second process names it: kind, location, credentials file.
  std::string kind;
  std::string location;
  std::string credentials;
};

struct StoreOptions {
  bool writable = true;
  std::int64_t maxBytes = 0;
  std::chrono::milliseconds timeout{5000};
};

// `server` may be null for the directory backends.
StoreUnderTest MakeStore(Backend backend, const NginxCache* server,
                         const TempDir& dir, const std::string& name,
                         StoreOptions options = {});

// A blob file of `size` pseudo-random bytes from `seed`, with its ref.
struct BlobFile {
  std::string path;
  cache::BlobRef ref;
};
BlobFile MakeBlobFile(const TempDir& dir, const std::string& name,
                      std::size_t size, unsigned seed);

// A good record for a key text, with a log and these products; the files
// map has each blob's path by sha256.
struct RecordFixture {
  cache::ActionRecord record;
  std::map<std::string, std::string> files;
};
RecordFixture
MakeRecord(const TempDir& dir, const std::string& keyText,
           const std::vector<std::pair<std::string, BlobFile>>& products);

// A suite with the test nginx running for all its tests (started once;
// a backend row over HTTP fails when it did not start) and a fresh
// directory per test.
class StoreServerTest : public testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // Fails the test when the backend needs the server and it is not up.
  void RequireServerFor(Backend backend);
  // A store over an area of its own for this test.
  StoreUnderTest Store(Backend backend, StoreOptions options = {});
  static const NginxCache& Server() { return *s_server; }

  TempDir dir;

private:
  static inline TempDir* s_serverDir = nullptr;
  static inline NginxCache* s_server = nullptr;
  static inline std::string s_startError;
  int m_stores = 0;
};

} // namespace kelt::test
