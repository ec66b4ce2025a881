// Store fixtures for the cache tests.
#include "StoreBackends.h"

#include "cache/DirectoryStore.h"
#include "cache/HttpStore.h"

#include "core/Sha256.h"

#include "tests/support/Shell.h"

#include <filesystem>
#include <random>

namespace kelt::test {
namespace fs = std::filesystem;
using namespace kelt::cache;

std::string NginxCache::Start(std::string& error) {
  int status = 0;
  const std::string said = RunShell("sh " + ShellQuote(KELT_NGINX_CACHE) +
                                        " start " + ShellQuote(m_dir) + " 2>&1",
                                    &status);
  const std::size_t at = said.rfind("URL=");
  if (status != 0 || at == std::string::npos) {
    error = said;
    return {};
  }
  m_url = said.substr(at + 4);
  m_url = m_url.substr(0, m_url.find('\n'));
  return m_url;
}

void NginxCache::Stop() {
  if (m_url.empty())
    return;
  RunShell("sh " + ShellQuote(KELT_NGINX_CACHE) + " stop " + ShellQuote(m_dir) +
           " 2>&1");
  m_url.clear();
}

std::string NginxCache::Credentials(const std::string& area) const {
  return m_dir + (area == "bearer" ? "/bearer-token" : "/basic-credentials");
}

std::string BackendName(Backend backend) {
  switch (backend) {
  case Backend::Local:
    return "Local";
  case Backend::SharedDirectory:
    return "SharedDirectory";
  case Backend::HttpBasic:
    return "HttpBasic";
  case Backend::HttpBearer:
    return "HttpBearer";
  }
  return "Unknown";
}

StoreUnderTest MakeStore(Backend backend, const NginxCache* server,
                         const TempDir& dir, const std::string& name,
                         StoreOptions options) {
  StoreUnderTest s;
  if (backend == Backend::Local || backend == Backend::SharedDirectory) {
    s.root = dir / ("store-" + name);
    const StoreKind kind = backend == Backend::Local
                               ? StoreKind::Local
                               : StoreKind::SharedDirectory;
    s.kind = backend == Backend::Local ? "local" : "shared";
    s.location = s.root;
    s.store = std::make_unique<DirectoryStore>(
        DirectoryStoreConfig{s.root, kind, options.writable, options.maxBytes});
    return s;
  }
  const std::string area = backend == Backend::HttpBasic ? "basic" : "bearer";
  s.root = server->Directory() + "/www/" + area + "/" + name;
  s.kind = "http";
  s.location = server->Url() + area + "/" + name + "/";
  s.credentials = server->Credentials(area);
  HttpStoreConfig config{
      s.location, options.writable, {}, options.timeout, nullptr};
  std::string error;
  config.credentials = ReadCredentials(s.credentials, error);
  s.store = std::make_unique<HttpStore>(std::move(config));
  return s;
}

BlobFile MakeBlobFile(const TempDir& dir, const std::string& name,
                      std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random());
  BlobFile blob;
  blob.path = dir.Write("blobs/" + name, bytes);
  blob.ref = {Sha256Hex(bytes), static_cast<std::int64_t>(size)};
  return blob;
}

RecordFixture
MakeRecord(const TempDir& dir, const std::string& keyText,
           const std::vector<std::pair<std::string, BlobFile>>& products) {
  RecordFixture f;
  const BlobFile log =
      MakeBlobFile(dir, "log-of-" + Sha256Hex(keyText).substr(0, 8), 300,
                   static_cast<unsigned>(keyText.size()));
  f.record.key = keyText;
  f.record.log = log.ref;
  f.files[log.ref.sha256] = log.path;
  for (const auto& [name, blob] : products) {
    f.record.products.push_back({name, blob.ref});
    f.files[blob.ref.sha256] = blob.path;
  }
  f.record.errors = 0;
  f.record.warnings = 2;
  f.record.facts = "elapsed 2472\r\n";
  f.record.reproducible = true;
  f.record.madeAt = "2027-01-03T18:02:00Z";
  f.record.madeBy = "3.0";
  return f;
}

void StoreServerTest::SetUpTestSuite() {
  s_serverDir = new TempDir;
  s_server = new NginxCache(*s_serverDir / "nginx");
  s_startError.clear();
  s_server->Start(s_startError);
}

void StoreServerTest::TearDownTestSuite() {
  delete s_server;
  delete s_serverDir;
  s_server = nullptr;
  s_serverDir = nullptr;
}

void StoreServerTest::RequireServerFor(Backend backend) {
  if (backend == Backend::HttpBasic || backend == Backend::HttpBearer) {
    ASSERT_FALSE(s_server->Url().empty()) << "the test nginx did not start:\n"
                                          << s_startError;
  }
}

StoreUnderTest StoreServerTest::Store(Backend backend, StoreOptions options) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name =
      std::string(info->name()) + "-" + std::to_string(m_stores++);
  for (char& c : name)
    if (c == '/')
      c = '-';
  return MakeStore(backend, s_server, dir, name, options);
}

} // namespace kelt::test
