// The real program under a private Xvfb on the demo installation: start-up to
// the idle main window, both layouts captured as screenshots (kept as test
// artifacts), a second instance refused while the first stays, and File,
// Exit. Windows are found and keys typed with xdotool; every wait has a
// timeout.
#include "ProgramDriver.h"
#include "tests/support/OtherUser.h"

#include <QImage>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace kelt {
namespace {

using namespace test;

// Counts the pure black pixels: the flow chart's arrows.
int BlackPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == qRgb(0, 0, 0))
        ++count;
  return count;
}

using ShellProgramE2E = ProgramTest;

TEST_F(ShellProgramE2E, StartsToTheIdleMainWindowInBothLayouts) {
  ProgramRun& first = Start();

  // The splash comes first, then the main window.
  ASSERT_TRUE(WaitUntil([] {
    return !Windows("About Corvat Quillon").empty();
  })) << AllTitles();
  ASSERT_TRUE(WaitUntil([] {
    return !Windows("Corvat Quillon").empty() &&
           Windows("About Corvat Quillon").empty();
  })) << AllTitles();
  // Once start-up is over nothing but the main window is up: on the demo
  // installation the checks report nothing.
  const std::string main = MainWindow();
  ASSERT_FALSE(main.empty());
  EXPECT_TRUE(Windows("Corvat Quillon Settings").empty()) << AllTitles();
  EXPECT_TRUE(Windows("KELT Exit").empty()) << AllTitles();

  const QImage large = Screenshot(main, "mainwindow-large");
  const QRect largeRect = Geometry(main);
  EXPECT_NEAR(largeRect.width(), 6840 / 15, 2);
  EXPECT_GT(BlackPixels(large), 300) << "the arrows are drawn";

  // The keyboard focus starts on Design Entry: Space opens its dialog
  // (not the hardware debugger), Escape cancels it.
  Keys(main, "space");
  ASSERT_TRUE(WaitUntil([] { return !Windows("Design Entry").empty(); }))
      << AllTitles();
  Keys(Windows("Design Entry").front(), "Escape");
  ASSERT_TRUE(WaitUntil([] { return Windows("Design Entry").empty(); }))
      << AllTitles();
  EXPECT_TRUE(Windows("kdebug").empty()) << AllTitles();

  Keys(main, "alt+s");
  Keys(main, "n");
  ASSERT_TRUE(WaitUntil([&main] { return Geometry(main).width() < 300; }))
      << "Narrow layout: " << Geometry(main).width();
  // The repaint after the resize is over once the arrows are drawn and two
  // looks agree.
  QImage narrow;
  const bool repainted = WaitUntil([&] {
    const QImage before = narrow;
    narrow = Screenshot(main, "mainwindow-narrow");
    return narrow == before && BlackPixels(narrow) > 300;
  });
  EXPECT_TRUE(repainted);
  EXPECT_NEAR(Geometry(main).width(), 4000 / 15, 2);
  EXPECT_GT(BlackPixels(narrow), 300);

  // A second instance is refused and the first goes on.
  ProgramRun& second = Start();
  ASSERT_TRUE(WaitUntil([] { return !Windows("KELT Start").empty(); }))
      << AllTitles();
  EXPECT_TRUE(Windows("About Corvat Quillon").empty())
      << "no splash before the refusal";
  Keys(Windows("KELT Start").front(), "Return");
  ASSERT_TRUE(second.WaitEnded(20s));
  EXPECT_EQ(second.ExitCode(), 1);
  EXPECT_TRUE(first.Running());
  EXPECT_FALSE(Windows("Corvat Quillon").empty()) << "the first one stays";

  // File, Exit ends at once, without the question.
  Keys(main, "alt+f");
  Keys(main, "x");
  ASSERT_TRUE(first.WaitEnded(20s)) << AllTitles();
  EXPECT_TRUE(first.Exited());
  EXPECT_EQ(first.ExitCode(), 0);
}

// Programs that are not this user's KELT do not count as a running KELT:
// another user's "kelt" on the same machine, and this user's programs whose
// names merely contain the letters.
TEST_F(ShellProgramE2E, OtherUsersKeltAndLookalikeNamesDoNotBlockTheStart) {
  const std::string bin = dir.MakeDir("lookalikes");
  ::chmod(bin.c_str(), 0755); // the other user runs a program from it
  ::chmod(dir.Path().c_str(), 0755);
  for (const char* name : {"kelt", "skelter", "kelt-helper"})
    std::filesystem::copy_file("/bin/sleep", bin + "/" + name);
  std::vector<pid_t> lookalikes;
  for (const char* name : {"skelter", "kelt-helper"}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl((bin + "/" + name).c_str(), name, "60",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    lookalikes.push_back(pid);
  }
  if (test::CanRunAsOtherUser()) {
    const pid_t other = test::StartAsOtherUser(bin + "/kelt", "60");
    ASSERT_GT(other, 0);
    lookalikes.push_back(other);
  }

  ProgramRun& program = Start();
  // The refusal comes before any window; the splash means it passed.
  const bool decided = WaitUntil([] {
    return !Windows("About Corvat Quillon").empty() ||
           !Windows("Corvat Quillon").empty() || !Windows("KELT Start").empty();
  });
  EXPECT_TRUE(decided) << AllTitles();
  EXPECT_TRUE(Windows("KELT Start").empty()) << "refused as a second instance";
  EXPECT_TRUE(program.Running());
  if (!Windows("KELT Start").empty())
    Keys(Windows("KELT Start").front(), "Return");
  else
    program.Kill(); // what start-up does next is not this test's
  EXPECT_TRUE(program.WaitEnded(20s)) << AllTitles();
  for (const pid_t pid : lookalikes) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

// Pixels of one colour: the state badges are filled flat in theirs.
int PixelsOf(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
        ++count;
  return count;
}

TEST_F(ShellProgramE2E, EditingTheDesignTurnsTheImplementationBadgeOutOfDate) {
  // The demo project after an implementation: the bitstream is newer than
  // the schematic and every other file of the project.
  namespace fs = std::filesystem;
  const fs::path project = fs::path(dir / "demo") / "projects" / "demo";
  const fs::path schematic = project / "SCH" / "COUNTER.1";
  ASSERT_TRUE(fs::exists(schematic));
  std::ofstream(project / "COUNTER.bit") << "bits";
  // The implementation had the vendor profile in the project.
  fs::copy_file(fs::path(Installation("KDEV")) / "data" / "zpf.pro",
                project / "ZPF.PRO", fs::copy_options::overwrite_existing);
  const auto now = std::chrono::file_clock::now();
  for (const auto& entry : fs::recursive_directory_iterator(project))
    if (entry.is_regular_file())
      fs::last_write_time(entry.path(), now - std::chrono::hours(1));
  fs::last_write_time(project / "COUNTER.bit", now - std::chrono::minutes(30));

  ProgramRun& program = Start();
  ASSERT_TRUE(WaitUntil([] {
    return !Windows("Corvat Quillon").empty() &&
           Windows("About Corvat Quillon").empty();
  })) << AllTitles();
  const std::string main = Windows("Corvat Quillon").front();
  const QRgb done = qRgb(0x7c, 0xc4, 0x7c);
  const QRgb outOfDate = qRgb(0xe8, 0xc0, 0x40);
  ASSERT_TRUE(WaitUntil([&] {
    return PixelsOf(Screenshot(main, "flow-before-edit"), done) > 0;
  })) << "design entry and implementation show done";
  EXPECT_EQ(PixelsOf(Screenshot(main, "flow-before-edit"), outOfDate), 0);

  std::ofstream(schematic, std::ios::app) << "| edited\r\n";
  EXPECT_TRUE(WaitUntil([&] {
    return PixelsOf(Screenshot(main, "flow-after-edit"), outOfDate) > 0;
  })) << "the implementation badge turns to out of date";
  EXPECT_TRUE(fs::exists(project / "kelthist.db"))
      << "the project's run record was opened at start-up";

  Keys(main, "alt+f");
  Keys(main, "x");
  ASSERT_TRUE(program.WaitEnded(20s)) << AllTitles();
  EXPECT_EQ(program.ExitCode(), 0);
}

} // namespace
} // namespace kelt
