// What the device-data fuzz targets share: one scratch installation and
// project for the whole run, wired into the process-wide state, and a way to
// put the fuzz input into one of its files. Boxes go to the silent null user
// port; a broken property stops the run with a trap.
#pragma once

#include "core/Environment.h"
#include "project/ProjectStatus.h"
#include "tests/support/FuzzScratch.h"

#include <filesystem>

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
    s.root = ScratchDirectory("devicedata");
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
  return scratch;
}

} // namespace kelt::fuzz
