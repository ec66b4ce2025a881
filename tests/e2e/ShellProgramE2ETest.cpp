// The real program under a private Xvfb on the demo installation: start-up to
// the idle main window, both layouts captured as screenshots (kept as test
// artifacts), a second instance refused while the first stays, and File,
// Exit. Windows are found and keys typed with xdotool; every wait has a
// timeout.
#include "tests/support/DesktopDriver.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kelt {
namespace {

using namespace std::chrono_literals;

// The shared helpers under the names this test uses.
std::string Quote(const std::string& text) {
  return test::ShellQuote(text);
}
std::string Shell(const std::string& command, int* status = nullptr) {
  return test::RunShell(command, status);
}

// Visible windows whose whole title is `title`.
std::vector<std::string> Windows(const std::string& title) {
  std::istringstream ids(Shell("xdotool search --onlyvisible --name " +
                               Quote("^" + title + "$") + " 2>/dev/null"));
  std::vector<std::string> found;
  for (std::string id; std::getline(ids, id);)
    if (!id.empty())
      found.push_back(id);
  return found;
}

// Titles of every visible titled window, for failure messages.
std::string AllTitles() {
  return Shell("for w in $(xdotool search --onlyvisible --name . 2>/dev/null); "
               "do xdotool getwindowname $w; done");
}

// Waits, letting our own events run, until the condition holds.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = 20s) {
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

// Counts the pure black pixels: the flow chart's arrows.
int BlackPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == qRgb(0, 0, 0))
        ++count;
  return count;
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
  Shell("xdotool windowfocus --sync " + window +
        " 2>/dev/null; xdotool key "
        "--clearmodifiers " +
        keys);
}

class ShellProgramE2E : public ::testing::Test {
protected:
  void SetUp() override {
    if (test::TestDisplay() == nullptr)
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

  void Start(QProcess& process) {
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(dir.Path()));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(KELT_PROGRAM, {});
    ASSERT_TRUE(process.waitForStarted(10000));
  }

  test::TempDir dir;
  test::TempDir journal;
  test::StandinEnvironment standins{journal.Path()};
  QProcessEnvironment environment;
};

TEST_F(ShellProgramE2E, StartsToTheIdleMainWindowInBothLayouts) {
  QProcess first;
  Start(first);

  // The splash comes first, then the main window.
  ASSERT_TRUE(WaitUntil([] {
    return !Windows("About Corvat Quillon").empty();
  })) << AllTitles();
  ASSERT_TRUE(WaitUntil([] {
    return !Windows("Corvat Quillon").empty() &&
           Windows("About Corvat Quillon").empty();
  })) << AllTitles();
  // Start-up has ended when nothing but the main window is up: on the demo
  // installation the checks report nothing.
  const std::string main = Windows("Corvat Quillon").front();
  WaitUntil([] { return false; }, 1500ms); // let the checks finish painting
  EXPECT_TRUE(Windows("Corvat Quillon Settings").empty()) << AllTitles();
  EXPECT_TRUE(Windows("KELT Exit").empty()) << AllTitles();

  const QImage large = Screenshot(main, "mainwindow-large");
  const QRect largeRect = Geometry(main);
  EXPECT_NEAR(largeRect.width(), 6840 / 15, 2);
  EXPECT_GT(BlackPixels(large), 300) << "the arrows are drawn";

  Keys(main, "alt+s");
  Keys(main, "n");
  ASSERT_TRUE(WaitUntil([&main] { return Geometry(main).width() < 300; }))
      << "Narrow layout: " << Geometry(main).width();
  QCoreApplication::processEvents();
  WaitUntil([] { return false; }, 500ms); // the repaint after the resize
  const QImage narrow = Screenshot(main, "mainwindow-narrow");
  EXPECT_NEAR(Geometry(main).width(), 4000 / 15, 2);
  EXPECT_GT(BlackPixels(narrow), 300);

  // A second instance is refused and the first goes on.
  QProcess second;
  Start(second);
  ASSERT_TRUE(WaitUntil([] { return !Windows("KELT Start").empty(); }))
      << AllTitles();
  EXPECT_TRUE(Windows("About Corvat Quillon").empty())
      << "no splash before the refusal";
  Keys(Windows("KELT Start").front(), "Return");
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_FALSE(Windows("Corvat Quillon").empty()) << "the first one stays";

  // File, Exit ends at once, without the question.
  Keys(main, "alt+f");
  Keys(main, "x");
  ASSERT_TRUE(first.waitForFinished(20000)) << AllTitles();
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
}

} // namespace
} // namespace kelt

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  kelt::test::XvfbServer xvfb;
  std::string error;
  if (xvfb.Start(error)) {
    kelt::test::SetTestDisplay(&xvfb);
  } else if (!kelt::test::XvfbServer::Program().empty()) {
    std::cerr << "Xvfb is installed but did not start: " << error << "\n";
    return 1;
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  if (kelt::test::TestDisplay() != nullptr)
    qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  const int result = RUN_ALL_TESTS();
  kelt::test::SetTestDisplay(nullptr);
  return result;
}
