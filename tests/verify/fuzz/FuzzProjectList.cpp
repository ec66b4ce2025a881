// PROJECT.LST: any bytes end in true or false without a box in silent mode;
// true only with the current directory changed to the project named, which
// is a line of the input without trailing blanks or separator.
#include "core/Environment.h"
#include "core/FileLayer.h"
#include "project/ProjectStatus.h"
#include "verify/Verification.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path& Root() {
  static const fs::path root = [] {
    const fs::path r = fs::temp_directory_path() /
                       ("kelt-fuzz-plst-" + std::to_string(::getpid()));
    fs::create_directories(r / "sdir" / "VF");
    fs::create_directories(r / "proj");
    kelt::SetSdirList((r / "sdir").string());
    return r;
  }();
  // Registered once the path exists, so the handler runs before the path
  // is destroyed at exit.
  static const bool cleanup = (std::atexit([] {
                                 std::error_code ec;
                                 fs::remove_all(Root(), ec);
                               }),
                               true);
  (void)cleanup;
  return root;
}

void Require(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // The reader changes the current directory; the fuzzer's own (relative)
  // corpus paths need it back afterwards.
  static const fs::path start = fs::current_path();
  const fs::path& root = Root();
  fs::current_path(root);
  {
    std::ofstream out(root / "sdir" / "VF" / "PROJECT.LST",
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data),
              static_cast<std::streamsize>(size));
  }
  kelt::ProjectStatus(kelt::STATUS_PROJECT, kelt::STATUS_RESET);
  const bool ok = kelt::ReadProjectList(kelt::PROJECT_LIST_SILENT);
  if (ok) {
    const std::string project = kelt::ProjectStatus(kelt::STATUS_PROJECT);
    const std::string input(reinterpret_cast<const char*>(data), size);
    Require(!project.empty() && project.back() != ' ');
    Require(project.size() == 1 ||
            (project.back() != '/' && project.back() != '\\'));
    Require(input.find(project) != std::string::npos);
    // "\" is the native separator here, as everywhere in the file layer.
    std::string native = project;
    std::replace(native.begin(), native.end(), '\\', '/');
    Require(native.find('\0') == std::string::npos);
    const fs::path named =
        fs::path(native).is_absolute() ? fs::path(native) : root / native;
    std::error_code ec;
    Require(fs::equivalent(fs::current_path(),
                           kelt::ResolvePath(named.string()), ec));
  }
  fs::current_path(start);
  return 0;
}
