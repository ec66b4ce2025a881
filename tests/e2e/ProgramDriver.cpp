// The program driver of the end-to-end tests.
#include "ProgramDriver.h"

#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace kelt::test {

namespace {

// A title for xdotool's --name pattern, every character literal.
std::string Literal(const std::string& title) {
  std::string pattern;
  for (char c : title) {
    // Each pattern character gets a backslash in front, so "Save (1)?" becomes "Save \(1\)\?".
    // Unescaped, the brackets would group and the question mark would make the group optional.
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
      pattern += '\\';
    pattern += c;
  }
  return pattern;
}

std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  // Blank lines are dropped, so output with nothing in it gives an empty vector, which the callers
  // read as "no window".
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      lines.push_back(line);
  return lines;
}

// Visible windows whose whole title matches one of the titles.
std::vector<std::string>
WindowsTitledAny(const std::vector<std::string>& titles) {
  std::string pattern;
  // The titles become one anchored alternation: {"A", "B.c"} gives "^(A|B\.c)$". The anchors keep
  // "A" from matching a window titled "About". The list needs at least one title, as the opening
  // "^(" comes with the first.
  for (const std::string& title : titles)
    pattern += (pattern.empty() ? "^(" : "|") + Literal(title);
  pattern += ")$";
  return Lines(RunShell("xdotool search --onlyvisible --name " +
                        ShellQuote(pattern) + " 2>/dev/null"));
}

} // namespace

std::vector<std::string> Windows(const std::string& title) {
  return WindowsTitledAny({title});
}

std::string AllTitles() {
  // The pattern "." wants at least one character in the title, so untitled windows are not listed.
  return RunShell(
      "for w in $(xdotool search --onlyvisible --name . 2>/dev/null); "
      "do xdotool getwindowname $w; done");
}

std::pair<std::string, std::string>
WaitForAnyWindow(const std::vector<std::string>& titles,
                 std::chrono::milliseconds timeout) {
  std::string found;
  const bool shown = WaitUntil(
      [&] {
        // One search covers every title in each poll. Where several windows match, the first id
        // xdotool prints is taken.
        const std::vector<std::string> ids = WindowsTitledAny(titles);
        if (!ids.empty())
          found = ids.front();
        return !found.empty();
      },
      timeout);
  if (!shown)
    return {};
  // The search gives ids but not which title matched, so the title is asked for separately. A
  // window that closes in between still gives its id, with an empty title.
  const std::vector<std::string> name =
      Lines(RunShell("xdotool getwindowname " + found));
  return {found, name.empty() ? std::string() : name.front()};
}

std::string WaitForWindow(const std::string& title,
                          std::chrono::milliseconds timeout) {
  return WaitForAnyWindow({title}, timeout).first;
}

QRect Geometry(const std::string& window) {
  const std::string shell =
      RunShell("xdotool getwindowgeometry --shell " + window);
  // Reads the number after "KEY=" in xdotool's shell output; atoi stops at the line end. A key
  // that is not there gives -1, so a window that is gone has the width -1, which no caller can
  // take for a real size.
  auto value = [&shell](const char* key) {
    const std::size_t at = shell.find(std::string(key) + "=");
    return at == std::string::npos
               ? -1
               : std::atoi(shell.c_str() + at + std::string(key).size() + 1);
  };
  return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

QImage Screenshot(const std::string& window, const std::string& name) {
  const QRect g = Geometry(window);
  QScreen* screen = QGuiApplication::primaryScreen();
  // Window 0 is the whole screen, cut to the window's rectangle, so anything lying over the window
  // is in the picture too.
  const QImage image =
      screen->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
  QDir().mkpath(KELT_E2E_ARTIFACTS);
  image.save(QString::fromStdString(std::string(KELT_E2E_ARTIFACTS) + "/" +
                                    name + ".png"));
  return image;
}

void Keys(const std::string& window, const std::string& keys) {
  // Activation needs a window manager; where it fails, plain focus is tried, and the keys are sent
  // whatever came of either. They go to the window that has the focus. `keys` stays unquoted so
  // that the shell splits "space Tab" into two key names.
  RunShell("xdotool windowactivate --sync " + window +
           " 2>/dev/null || xdotool windowfocus --sync " + window +
           " 2>/dev/null; xdotool key --clearmodifiers " + keys);
}

void Click(const std::string& window, QPoint point) {
  RunShell("xdotool mousemove --window " + window + " " +
           std::to_string(point.x()) + " " + std::to_string(point.y()) +
           " click 1");
}

QPoint FlowButtonCentre(FlowButton button) {
  // The form's sizes at 96 DPI; the menu bar and the message line depend on
  // the font by a few pixels, far less than half a button.
  const MainWindowDesign design;
  const MainWindowLayout layout = LayoutMainWindow(true, design);
  // The enumerator's value is the index, so FlowButton and layout.buttons must keep the same
  // order.
  const PixelRect rect = ToPixels(
      layout.buttons[static_cast<std::size_t>(button)], design.twipsPerPixel);
  const int top = static_cast<int>(
      (design.menuBarHeight + design.picMainBorder) / design.twipsPerPixel);
  const int left =
      static_cast<int>(design.picMainBorder / design.twipsPerPixel);
  // The layout's rectangle starts inside the border and below the menu bar, so both are added.
  // With left 4, rect.left 10 and width 81, x is 4 + 10 + 40 = 54.
  return {left + rect.left + rect.width / 2, top + rect.top + rect.height / 2};
}

void ProgramTest::SetUp() {
  KELT_E2E_NEEDS_DESKTOP(true);
  DemoProgramTest::SetUp();
}

void ProgramTest::TearDown() {
  // The picture has to come before the base class's TearDown, which ends the program and takes its
  // windows off the screen. Failures found only there leave no picture.
  if (HasFailure() && TestDisplay() != nullptr)
    SaveScreen();
  DemoProgramTest::TearDown();
}

void ProgramTest::SaveScreen() {
  const ::testing::TestInfo* test =
      ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->name()) + "-failed";
  if (const char* manager = std::getenv("KELT_E2E_WINDOW_MANAGER"))
    name += std::string("-") + manager;
  const QImage screen =
      QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  QDir().mkpath(KELT_E2E_ARTIFACTS);
  screen.save(QString::fromStdString(std::string(KELT_E2E_ARTIFACTS) + "/" +
                                     name + ".png"));
}

ProgramRun& ProgramTest::Start() {
  // A program started before has said its word.
  std::filesystem::remove(ReadyFile());
  ProgramStart start;
  // The test's own display, which the test main started.
  const char* display = std::getenv("DISPLAY");
  // StartProgram removes DISPLAY from the inherited environment, so the display has to be handed
  // over here.
  start.display = display != nullptr ? display : "";
  // Per-user settings of the test's own: every test is a first start.
  start.environment = {{"QT_QPA_PLATFORM", "xcb"},
                       {"KELT_READY_FILE", ReadyFile()},
                       {"XDG_CONFIG_HOME", journal / "config"}};
  // Later entries win in StartProgram, so the test's own `environment` can override the three
  // settings above.
  start.environment.insert(start.environment.end(), environment.begin(),
                           environment.end());
  // The run belongs to the base fixture; the pointer is good until EndRuns clears the runs.
  m_started = &StartProgram(start);
  return *m_started;
}

bool ProgramTest::SaidReady() const {
  std::error_code ec;
  // The text is compared as well, since the file can exist before its content is written.
  return std::filesystem::exists(ReadyFile(), ec) &&
         journal.Read("kelt-ready") == "ready\r\n";
}

bool ProgramTest::WaitReady(std::chrono::milliseconds timeout) {
  bool ready = false;
  const bool answered = WaitUntil(
      [&] {
        ready = SaidReady();
        return ready || m_started == nullptr || !m_started->Running();
      },
      timeout);
  EXPECT_TRUE(ready) << (answered ? "the program ended during start-up"
                                  : "start-up did not end")
                     << "; windows:\n"
                     << AllTitles();
  return ready;
}

std::string ProgramTest::MainWindow(bool idle, int scale) {
  if (idle && !WaitReady())
    return {};
  const bool up = WaitUntil([] {
    return !Windows("Corvat Quillon").empty() &&
           Windows("About Corvat Quillon").empty();
  });
  EXPECT_TRUE(up) << AllTitles();
  const std::vector<std::string> found = Windows("Corvat Quillon");
  if (found.empty())
    return {};
  // The window is shown before it is laid out and centred: clicks go where
  // its buttons are only once it has its Large size and stays put.
  const std::string id = found.front();
  // Twips to pixels at 96 DPI, 1440 twips to the inch: 9000 twips are 600 pixels, or 1200 at scale
  // 2.
  const int largeWidth = kLargeWindowWidth * 96 / 1440 * scale;
  QRect last;
  // Two polls in a row must see the same rectangle at the Large width, give or take 2 pixels.
  // `last` starts empty, so the first poll cannot pass.
  const bool settled = WaitUntil([&] {
    const QRect now = Geometry(id);
    const bool same = now == last && std::abs(now.width() - largeWidth) <= 2;
    last = now;
    return same;
  });
  EXPECT_TRUE(settled) << "width " << last.width();
  return id;
}

} // namespace kelt::test
