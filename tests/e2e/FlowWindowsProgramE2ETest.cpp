// The real program's own windows on the screen, at scale 1 and 2, under a
// private Xvfb (bare and under a window manager): the main window alone at
// a first start, the Flow Status pane shown from the menu beside it, Tool
// Output, Help and History opened from the menus, each one's frame
// (decorations included) inside the screen.
#include "ProgramDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kelt {
namespace {

using namespace test;

// The screen in pixels.
QRect ScreenRect() {
  const std::string size = RunShell("xdotool getdisplaygeometry");
  const int width = std::atoi(size.c_str());
  const std::size_t blank = size.find(' ');
  const int height =
      blank == std::string::npos ? 0 : std::atoi(size.c_str() + blank + 1);
  return {0, 0, width, height};
}

// The window's frame: its client area and the decorations the window
// manager says it added (none on a bare server).
QRect Frame(const std::string& window) {
  QRect frame = Geometry(window);
  const std::string extents =
      RunShell("xprop -id " + window + " _NET_FRAME_EXTENTS 2>/dev/null");
  const std::size_t equals = extents.find('=');
  if (equals == std::string::npos)
    return frame;
  int left = 0, right = 0, top = 0, bottom = 0;
  if (std::sscanf(extents.c_str() + equals + 1, " %d, %d, %d, %d", &left,
                  &right, &top, &bottom) == 4)
    frame.adjust(-left, -top, right, bottom);
  return frame;
}

std::string WaitForTitle(const std::string& title) {
  const bool up = WaitUntil([&title] { return !Windows(title).empty(); });
  EXPECT_TRUE(up) << title << " did not open: " << AllTitles();
  return up ? Windows(title).front() : std::string();
}

class FlowWindowsProgram : public ProgramTest,
                           public ::testing::WithParamInterface<int> {
protected:
  // The test looks at the windows and leaves the program open: it ends
  // here.
  void TearDown() override {
    if (program != nullptr)
      program->Kill();
    ProgramTest::TearDown();
  }
  ProgramRun* program = nullptr;
};

TEST_P(FlowWindowsProgram, EveryWindowOpensInsideTheScreen) {
  environment.emplace_back("QT_SCALE_FACTOR", std::to_string(GetParam()));
  program = &Start();
  const std::string main = MainWindow(true, GetParam());
  ASSERT_FALSE(main.empty());
  const QRect screen = ScreenRect();
  ASSERT_FALSE(screen.isEmpty());

  // Start-up is over: a first start has shown the main window alone.
  EXPECT_TRUE(Windows("Flow Status").empty()) << AllTitles();
  EXPECT_EQ(Windows("Tool Output").size() + Windows("History").size(), 0u)
      << AllTitles();
  Keys(main, "alt+s");
  Keys(main, "p");
  const std::string pane = WaitForTitle("Flow Status");
  ASSERT_FALSE(pane.empty());
  Keys(main, "alt+t");
  Keys(main, "o");
  const std::string output = WaitForTitle("Tool Output");
  Keys(main, "alt+h");
  Keys(main, "c");
  const std::string help = WaitForTitle("Corvat Quillon Help");
  // History is modal over the main window: last.
  Keys(main, "alt+s");
  Keys(main, "h");
  const std::string history = WaitForTitle("History");

  for (const auto& [title, window] :
       {std::pair<const char*, std::string>{"main window", main},
        {"Flow Status", pane},
        {"Tool Output", output},
        {"Help", help},
        {"History", history}}) {
    if (window.empty())
      continue;
    const QRect frame = Frame(window);
    EXPECT_TRUE(screen.contains(frame))
        << title << " at scale " << GetParam() << ": frame " << frame.x() << ","
        << frame.y() << " " << frame.width() << "x" << frame.height()
        << " on a screen of " << screen.width() << "x" << screen.height();
  }
  // Beside the main window, not over its chart, where the screen has room
  // (at scale 2 the main window leaves too little beside it).
  if (GetParam() != 1)
    return;
  const QRect mainFrame = Frame(main);
  const QRect paneFrame = Frame(pane);
  EXPECT_FALSE(mainFrame.intersects(paneFrame))
      << "the pane covers the chart at scale " << GetParam() << ": main "
      << mainFrame.x() << "," << mainFrame.y() << " " << mainFrame.width()
      << "x" << mainFrame.height() << ", pane " << paneFrame.x() << ","
      << paneFrame.y() << " " << paneFrame.width() << "x" << paneFrame.height();
}

INSTANTIATE_TEST_SUITE_P(Scales, FlowWindowsProgram, ::testing::Values(1, 2),
                         [](const auto& row) {
                           return "x" + std::to_string(row.param);
                         });

} // namespace
} // namespace kelt
