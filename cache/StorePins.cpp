// Pin files and the eviction lock, on QLockFile: it notices a lock left by
// a process that is gone, so a crashed restore pins nothing for long.
#include "StorePins.h"

#include "BlobFiles.h"

#include <filesystem>
#include <fstream>

namespace kelt::cache {
namespace fs = std::filesystem;
namespace {

QString Q(const fs::path& path) {
  return QString::fromStdString(path.string());
}

// A live lock is never stale by age: a restore of a large product may take
// longer than any fixed time.
void NeverStaleByAge(QLockFile& lock) {
  lock.setStaleLockTime(0);
}

class PinFile final : public BlobPin {
public:
  PinFile(fs::path pin, fs::path lock)
      : m_pin(std::move(pin)), m_lock(Q(lock)) {
    NeverStaleByAge(m_lock);
  }
  ~PinFile() override {
    // The list goes first: a pin file is never left without its lock.
    std::error_code ignored;
    fs::remove(m_pin, ignored);
    m_lock.unlock();
  }
  bool Lock() { return m_lock.tryLock(0); }
  const fs::path& Path() const { return m_pin; }

private:
  fs::path m_pin;
  QLockFile m_lock;
};

} // namespace

EvictionLock::EvictionLock(const std::string& root,
                           std::chrono::milliseconds wait)
    : m_lock(Q(fs::path(root) / "evict.lock")) {
  NeverStaleByAge(m_lock);
  m_held = m_lock.tryLock(static_cast<int>(wait.count()));
}

std::unique_ptr<BlobPin> PinBlobs(const std::string& root,
                                  const std::vector<std::string>& sha256s) {
  const fs::path pins = fs::path(root) / "pins";
  std::error_code ec;
  fs::create_directories(pins, ec);
  const fs::path name = fs::path(TemporaryNameIn(pins.string())).filename();
  const std::string id = name.string().substr(1, name.string().size() - 5);
  auto pin =
      std::make_unique<PinFile>(pins / (id + ".pin"), pins / (id + ".lock"));
  if (!pin->Lock())
    return nullptr;
  // Waits for a running eviction; should one hold the lock for too long,
  // the pin is written anyway and protects from the next one on.
  const EvictionLock guard(root, std::chrono::seconds(5));
  std::string list;
  for (const std::string& sha : sha256s)
    list += sha + "\n";
  if (!WriteNewFile(pin->Path().string(), list).empty())
    return nullptr;
  return pin;
}

std::set<std::string> LivePins(const std::string& root) {
  std::set<std::string> pinned;
  std::error_code ec;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(root) / "pins", ec)) {
    const fs::path& path = entry.path();
    if (path.extension() != ".pin")
      continue;
    fs::path lockPath = path;
    lockPath.replace_extension(".lock");
    QLockFile probe(Q(lockPath));
    NeverStaleByAge(probe);
    if (probe.tryLock(0)) {
      // Nobody holds it: the pin's restore has ended or died.
      std::error_code ignored;
      fs::remove(path, ignored);
      probe.unlock();
      continue;
    }
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      if (IsDigestText(line))
        pinned.insert(line);
    }
  }
  return pinned;
}

} // namespace kelt::cache
