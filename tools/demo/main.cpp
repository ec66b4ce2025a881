// kelt-demo: writes the demo installation into a directory and prints the
// environment that points KELT at it, as a snippet for a POSIX shell:
//
//   eval "$(kelt-demo ./demo)" && kelt
#include "DemoInstallation.h"

#include <cstring>
#include <iostream>
#include <string>

#ifndef KELT_STANDIN_BIN
#define KELT_STANDIN_BIN ""
#endif

namespace {

int Usage(std::ostream& out, int code) {
  out << "usage: kelt-demo [--standin-bin DIR] DIRECTORY\n"
         "Writes the KELT demo installation into DIRECTORY and prints the\n"
         "environment (SDIR, KDEV, KDEVEPLD, PATH) as shell commands.\n";
  return code;
}

} // namespace

int main(int argc, char* argv[]) {
  std::string directory;
  std::string standinBin = KELT_STANDIN_BIN;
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
