// Temporary directories and fixture helpers for tests.
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include <sys/stat.h>

namespace kelt::test {
namespace fs = std::filesystem;

namespace {

// Every test process, and every program it starts, keeps its result cache
// (the local store below XDG_CACHE_HOME) in a directory of its own: one
// test's products are never restored in another, nor taken from or left in
// the user's cache. Done when the process starts, before any test runs.
struct OwnResultCache {
  OwnResultCache() {
    std::string pattern =
        (fs::temp_directory_path() / "kelt-test-cache-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      return;
    path = pattern;
    setenv("XDG_CACHE_HOME", path.c_str(), 1);
  }
  ~OwnResultCache() {
    std::error_code ec;
    if (!path.empty())
      fs::remove_all(path, ec);
  }
  std::string path;
};

const OwnResultCache g_ownResultCache;

} // namespace

// Owns one uniquely named directory: the constructor creates it or throws, the helpers resolve
// names against it, and the destructor deletes the tree. Clean-up uses error codes for its
// file-system calls, since a destructor must not throw.
TempDir::TempDir() {
  std::string pattern =
      (fs::temp_directory_path() / "kelt-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    throw std::runtime_error("mkdtemp failed");
  }
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Make read-only fixtures removable again before removing the tree.
  for (auto it = fs::recursive_directory_iterator(m_path, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // A link is removed as it is; chmod would change what it points to.
    if (it->is_symlink(ec))
      continue;
    // Happens before the iterator advances, so a directory without read permission can be listed
    // by the time the iterator descends into it.
    chmod(it->path().c_str(), it->is_directory(ec) ? 0755 : 0644);
  }
  chmod(m_path.c_str(), 0755);
  fs::remove_all(m_path, ec);
}

std::string TempDir::operator/(const std::string& name) const {
  // Joining follows std::filesystem: an absolute name replaces the directory instead of being put
  // below it.
  return (fs::path(m_path) / name).string();
}

std::string TempDir::Write(const std::string& name,
                           const std::string& bytes) const {
  const fs::path p = fs::path(m_path) / name;
  fs::create_directories(p.parent_path());
  // Binary mode keeps line ends as given, and an existing file is replaced. The stream closes on
  // return, so the caller finds the bytes written.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

std::string TempDir::Read(const std::string& name) const {
  return ReadBytes(*this / name);
}

std::string TempDir::MakeDir(const std::string& name) const {
  const fs::path p = fs::path(m_path) / name;
  fs::create_directories(p);
  return p.string();
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A missing file and an empty one both give an empty string, so a test that cares must check
  // existence separately.
  s << in.rdbuf();
  return s.str();
}

std::string DataPath(const std::string& name) {
  return std::string(KELT_TEST_DATA_DIR) + "/" + name;
}

} // namespace kelt::test
