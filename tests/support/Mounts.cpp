// Real file-system conditions for tests (see Mounts.h).
#include "Mounts.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelt::test {
namespace fs = std::filesystem;

// Sets up each condition in a constructor and undoes it in the destructor. One class mounts a
// tmpfs on a new directory; the other makes a path read-only, with a bind mount for root and with
// file modes for other users. Flags record how far the setup got, and the destructors undo just
// that much.
SmallDisk::SmallDisk(std::size_t bytes) {
  std::string pattern =
      (fs::temp_directory_path() / "kelt-disk-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    return;
  }
  m_path = pattern;
  const std::string options = "size=" + std::to_string(bytes);
  m_mounted =
      ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0;
  if (m_mounted) {
    ::chmod(m_path.c_str(), 0777);
  }
}

SmallDisk::~SmallDisk() {
  if (m_mounted) {
    ::umount2(m_path.c_str(), MNT_DETACH);
  }
  if (!m_path.empty()) {
    ::rmdir(m_path.c_str());
  }
}

void SmallDisk::Fill() const {
  std::FILE* f = std::fopen((m_path + "/filler").c_str(), "wb");
  if (!f) {
    return;
  }
  // Without buffering each fwrite goes straight to the file system, so a short count shows at once
  // that the disk is full.
  std::setvbuf(f, nullptr, _IONBF, 0);
  const std::vector<char> block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
  }
  while (std::fwrite(block.data(), 1, 1, f) == 1) {
  }
  std::fclose(f);
}

ReadOnlyDir::ReadOnlyDir(const std::string& path)
    : ReadOnlyDir(path, 0555, 0755) {}

ReadOnlyDir::ReadOnlyDir(const std::string& path, unsigned mode,
                         unsigned restore)
    : m_path(path), m_restore(restore) {
  if (::geteuid() != 0) {
    m_active = ::chmod(path.c_str(), mode) == 0;
    return;
  }
  if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return;
  }
  // Set before the remount, so the destructor unmounts the bind even when making it read-only
  // fails.
  m_mounted = true;
  // The first bind call ignores the read-only flag, so a remount has to apply it.
  m_active = ::mount(nullptr, path.c_str(), nullptr,
                     MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

ReadOnlyDir::~ReadOnlyDir() {
  if (m_mounted) {
    ::umount2(m_path.c_str(), MNT_DETACH);
  } else if (m_active) {
    ::chmod(m_path.c_str(), m_restore);
  }
}

} // namespace kelt::test
