// What every file reader's fuzz target shares: a scratch directory of the
// run's own, removed at exit; writing the fuzz input into a file; reading a
// file back whole; and a property check that stops the run with a trap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kelt::fuzz {

// The run's scratch directory, "kelt-fuzz-<name>-<pid>" in the temporary
// directory, made on the first call (later calls return it whatever name
// they give). The handler that removes it is registered once the path
// exists, so it runs before the path is destroyed at exit.
inline const std::filesystem::path& ScratchDirectory(const std::string& name) {
  static const std::filesystem::path dir = [&name] {
    const std::filesystem::path d =
        std::filesystem::temp_directory_path() /
        ("kelt-fuzz-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  static const bool cleanup = (std::atexit([] {
                                 std::error_code ec;
                                 std::filesystem::remove_all(dir, ec);
                               }),
                               true);
  (void)cleanup;
  return dir;
}

inline void WriteInput(const std::filesystem::path& path,
                       const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data),
            static_cast<std::streamsize>(size));
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Require(bool condition) {
  if (!condition)
    __builtin_trap();
}

} // namespace kelt::fuzz
