// A fresh temporary directory per test, removed afterwards, with helpers to
// write and read fixture files byte for byte.
#pragma once

#include <string>

namespace kelt::test {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  // Path of a name inside the directory.
  std::string operator/(const std::string& name) const;
  // Writes bytes to a file inside the directory (sub-directories created).
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  std::string MakeDir(const std::string& name) const;

private:
  std::string m_path;
};

// Reads a whole file's bytes, empty when it cannot be read.
std::string ReadBytes(const std::string& path);

// Fixture files kept in tests/data.
std::string DataPath(const std::string& name);

} // namespace kelt::test
