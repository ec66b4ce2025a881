// What the device-data fuzz targets share: one scratch installation and
// project for the whole run, wired into the process-wide state, and a way to
// put the fuzz input into one of its files. Boxes go to the silent null user
// port; a broken property stops the run with a trap.
#pragma once

#include "core/Environment.h"
#include "project/ProjectStatus.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kelt::fuzz {

struct Scratch {
  std::filesystem::path root;
  std::filesystem::path sdir;
  std::filesystem::path project;
  std::filesystem::path data;
};

inline const Scratch& Setup() {
  static const Scratch scratch = [] {
    namespace fs = std::filesystem;
    Scratch s;
    s.root =
        fs::temp_directory_path() / ("kelt-fuzz-" + std::to_string(::getpid()));
    s.sdir = s.root / "sdir";
    s.project = s.root / "project";
    s.data = s.root / "kdev" / "DATA";
    for (const fs::path& p :
         {s.sdir, s.project, s.data, s.root / "kdev" / "unified",
          s.root / "epld" / "LIB" / "STDLIBS"})
      fs::create_directories(p);
    InstallationDirectories dirs;
    dirs.deviceTable = s.sdir.string();
    dirs.kdevLibrary = (s.root / "kdev" / "unified").string();
    dirs.kdevepldLibrary = (s.root / "epld" / "LIB" / "STDLIBS").string();
    dirs.partList = s.data.string();
    dirs.vendorData = s.data.string();
    SetInstallation(dirs);
    ProjectStatus(STATUS_PROJECT, s.project.string());
    return s;
  }();
  // Registered once the scratch exists, so the handler runs before it is
  // destroyed at exit.
  static const bool cleanup = (std::atexit([] {
                                 std::error_code ec;
                                 std::filesystem::remove_all(Setup().root, ec);
                               }),
                               true);
  (void)cleanup;
  return scratch;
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
