// Real file-system conditions for tests: a tiny file system that fills up,
// and a directory or file nobody may write to. Tests run as root in CI,
// where file modes do not stop writes, so a read-only directory or file is
// a read-only (bind) mount there; as another user plain file modes are used.
// When the machine does not allow mounting, Available() is false and the test
// skips.
#pragma once

#include <string>

namespace kelt::test {

// A tmpfs of the given size in bytes (rounded up to pages), mounted on a
// fresh directory and removed afterwards.
class SmallDisk {
public:
  explicit SmallDisk(std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Available() const { return m_mounted; }
  const std::string& Path() const { return m_path; }
  // Fills the disk with a filler file until no byte is left.
  void Fill() const;

private:
  std::string m_path;
  bool m_mounted = false;
};

// Makes an existing directory (and what is in it) read-only until destroyed.
class ReadOnlyDir {
public:
  explicit ReadOnlyDir(const std::string& path);
  ~ReadOnlyDir();
  ReadOnlyDir(const ReadOnlyDir&) = delete;
  ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

  bool Available() const { return m_active; }

protected:
  // The path read-only with the given mode where modes count.
  ReadOnlyDir(const std::string& path, unsigned mode, unsigned restore);

private:
  std::string m_path;
  unsigned m_restore = 0755;
  bool m_active = false;
  bool m_mounted = false;
};

// Makes one existing file read-only until destroyed; its directory stays
// writable.
class ReadOnlyFile : public ReadOnlyDir {
public:
  explicit ReadOnlyFile(const std::string& path)
      : ReadOnlyDir(path, 0444, 0644) {}
};

} // namespace kelt::test
