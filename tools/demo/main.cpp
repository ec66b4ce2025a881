// kelt-demo: writes the demo installation into a directory and prints the
// environment that points KELT at it, as a snippet for a POSIX shell:
//
//   eval "$(kelt-demo ./demo)" && kelt
#include "DemoInstallation.h"

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#ifndef KELT_STANDIN_BIN
#define KELT_STANDIN_BIN ""
#endif
#ifndef KELT_STANDIN_FROM_DEMO
#define KELT_STANDIN_FROM_DEMO "standin"
#endif

namespace {

// The stand-in tools: the installed ones, beside this program, when it runs
// from an installation; otherwise those of the build tree it was built in.
std::string DefaultStandinBin() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path installed =
        (self.parent_path() / KELT_STANDIN_FROM_DEMO).lexically_normal();
    if (fs::is_regular_file(installed / "kelt-standin", error))
      return installed.string();
  }
  return KELT_STANDIN_BIN;
}

int Usage(std::ostream& out, int code) {
  out << "usage: kelt-demo [--standin-bin DIR] DIRECTORY\n"
         "Writes the KELT demo installation into DIRECTORY and prints the\n"
         "environment (SDIR, KDEV, KDEVEPLD, PATH) as shell commands.\n";
  return code;
}

} // namespace

int main(int argc, char* argv[]) {
  std::string directory;
  std::string standinBin = DefaultStandinBin();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      return Usage(std::cout, 0);
    }
    if (arg == "--standin-bin" && i + 1 < argc) {
      standinBin = argv[++i];
    } else if (!arg.empty() && arg.front() == '-') {
      std::cerr << "kelt-demo: unknown option " << arg << "\n";
      return Usage(std::cerr, 2);
    } else if (directory.empty()) {
      directory = arg;
    } else {
      return Usage(std::cerr, 2);
    }
  }
  if (directory.empty()) {
    return Usage(std::cerr, 2);
  }
  const kelt::demo::DemoLayout layout =
      kelt::demo::LayoutFor(directory, standinBin);
  std::string error;
  if (!kelt::demo::WriteDemoInstallation(layout, error)) {
    std::cerr << "kelt-demo: " << error << "\n";
    return 1;
  }
  std::cout << kelt::demo::EnvironmentSnippet(layout);
  return 0;
}
