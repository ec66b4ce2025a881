// Start-up of the real program on a fresh demo installation under Xvfb: the
// checks prepare the project (devfam.dat, ZPF.PRO), the main window comes up
// and, once the program says start-up is over, no other window of it
// (message box, report) is up; KELT keeps running.
#include "ProgramDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace kelt {
namespace {

using namespace test;

// The titles of the process's visible titled windows but the main one and
// the Flow Status pane beside it, one a line.
std::string OtherTitles(pid_t pid) {
  std::istringstream windows(RunShell("xdotool search --onlyvisible --pid " +
                                      std::to_string(pid) + " 2>/dev/null"));
  std::string others;
  for (std::string window; std::getline(windows, window);) {
    std::string title =
        RunShell("xdotool getwindowname " + window + " 2>/dev/null");
    while (!title.empty() && title.back() == '\n')
      title.pop_back();
    if (!title.empty() && title != "Corvat Quillon" && title != "Flow Status")
      others += title + "\n";
  }
  return others;
}

using VerificationDemoStartup = ProgramTest;

TEST_F(VerificationDemoStartup, PreparesTheProjectAndShowsOnlyTheMainWindow) {
  ProgramRun& kelt = Start();
  ASSERT_TRUE(WaitReady(30s));
  EXPECT_TRUE(std::filesystem::exists(Project() + "/ZPF.PRO"))
      << "ZPF.PRO was not copied into the project";
  EXPECT_TRUE(std::filesystem::exists(dir / "demo/sdir/devfam.dat"))
      << "devfam.dat was not written";
  EXPECT_FALSE(Windows("Corvat Quillon").empty()) << AllTitles();
  // Start-up is over: a box from the checks would have held it.
  EXPECT_EQ(OtherTitles(kelt.Pid()), "");
  EXPECT_TRUE(kelt.Running()) << "KELT ended";
  kelt.Kill(); // what the program does next is not this test's
}

} // namespace
} // namespace kelt
