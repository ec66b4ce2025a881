// The program driver of the end-to-end tests.
#include "ProgramDriver.h"

#include "tests/support/DesktopDriver.h"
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
#include <string_view>
#include <thread>

namespace kelt::test {

std::string Quote(const std::string& text) {
  return ShellQuote(text);
}

std::string Shell(const std::string& command, int* status) {
  return RunShell(command, status);
}

std::vector<std::string> Windows(const std::string& title) {
  // xdotool takes a regular expression: the title's own characters are
  // matched as themselves ("Corvat Implementation [COUNTER]").
  std::string pattern;
  for (char c : title) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
      pattern += '\\';
    pattern += c;
  }
  std::istringstream ids(Shell("xdotool search --onlyvisible --name " +
                               Quote("^" + pattern + "$") + " 2>/dev/null"));
  std::vector<std::string> found;
  for (std::string id; std::getline(ids, id);)
    if (!id.empty())
      found.push_back(id);
  return found;
}

std::string AllTitles() {
  return Shell("for w in $(xdotool search --onlyvisible --name . 2>/dev/null); "
               "do xdotool getwindowname $w; done");
}

bool WaitUntilFunction(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

QRect Geometry(const std::string& window) {
  const std::string shell =
      Shell("xdotool getwindowgeometry --shell " + window);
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
  const QImage image =
      screen->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
  QDir().mkpath(KELT_E2E_ARTIFACTS);
  image.save(QString::fromStdString(std::string(KELT_E2E_ARTIFACTS) + "/" +
                                    name + ".png"));
  return image;
}

void Keys(const std::string& window, const std::string& keys) {
  Shell("xdotool windowactivate --sync " + window +
        " 2>/dev/null || xdotool windowfocus --sync " + window +
        " 2>/dev/null; xdotool key --clearmodifiers " + keys);
}

void Click(const std::string& window, QPoint point) {
  Shell("xdotool mousemove --window " + window + " " +
        std::to_string(point.x()) + " " + std::to_string(point.y()) +
        " click 1");
}

QPoint FlowButtonCentre(FlowButton button) {
  // The form's sizes at 96 DPI; the menu bar and the message line depend on
  // the font by a few pixels, far less than half a button.
  const MainWindowDesign design;
  const MainWindowLayout layout = LayoutMainWindow(true, design);
  const PixelRect rect = ToPixels(
      layout.buttons[static_cast<std::size_t>(button)], design.twipsPerPixel);
  const int top = static_cast<int>(
      (design.menuBarHeight + design.picMainBorder) / design.twipsPerPixel);
  const int left =
      static_cast<int>(design.picMainBorder / design.twipsPerPixel);
  return {left + rect.left + rect.width / 2, top + rect.top + rect.height / 2};
}

bool Alive(const QProcess& process) {
  return process.state() != QProcess::NotRunning;
}

void ProgramTest::SetUp() {
  if (TestDisplay() == nullptr)
    GTEST_SKIP() << "Xvfb is not installed";
  if (Shell("command -v xdotool").empty())
    GTEST_SKIP() << "xdotool is not installed";
  // The demo installation and its environment.
  int status = 0;
  const std::string values = Shell(
      "eval \"$(" + Quote(KELT_DEMO_PROGRAM) + " " + Quote(dir / "demo") +
          ")\" && printf '%s\\n' \"$SDIR\" \"$KDEV\" \"$KDEVEPLD\" \"$PATH\"",
      &status);
  ASSERT_EQ(status, 0) << values;
  std::istringstream lines(values);
  const char* names[] = {"SDIR", "KDEV", "KDEVEPLD", "PATH"};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : names) {
    std::string line;
    std::getline(lines, line);
    env.insert(name, QString::fromStdString(line));
  }
  env.insert("QT_QPA_PLATFORM", "xcb");
  environment = env;
}

void ProgramTest::TearDown() {
  if (!HasFailure() || TestDisplay() == nullptr)
    return;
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

void ProgramTest::Start(QProcess& process) {
  // Stand-in settings the test made after set-up.
  const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
  for (const QString& name : now.keys())
    if (name.startsWith("KELT_STANDIN_"))
      environment.insert(name, now.value(name));
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(QString::fromStdString(dir.Path()));
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(KELT_PROGRAM, {});
  ASSERT_TRUE(process.waitForStarted(10000));
}

std::string ProgramTest::MainWindow(bool idle, int scale) {
  if (idle) {
    const std::string profile = Project() + "/ZPF.PRO";
    EXPECT_TRUE(WaitUntil([&profile] {
      return std::filesystem::exists(profile);
    })) << "start-up did not prepare "
        << profile;
  }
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
  const int largeWidth = kLargeWindowWidth * 96 / 1440 * scale;
  QRect last;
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
