// The real program under a private Xvfb on the demo installation: start-up to
// the idle main window, both layouts captured as screenshots (kept as test
// artifacts), a second instance refused while the first stays, and File,
// Exit. Windows are found and keys typed with xdotool; every wait has a
// timeout.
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
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kelt {
namespace {

using namespace std::chrono_literals;

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Shell(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[512];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  const int rc = pclose(pipe);
  if (status != nullptr)
    *status = rc;
  return output;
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
  fs::copy_file(fs::path(environment.value("KDEV").toStdString()) / "data" /
                    "zpf.pro",
                project / "ZPF.PRO", fs::copy_options::overwrite_existing);
  const auto now = std::chrono::file_clock::now();
  for (const auto& entry : fs::recursive_directory_iterator(project))
    if (entry.is_regular_file())
      fs::last_write_time(entry.path(), now - std::chrono::hours(1));
  fs::last_write_time(project / "COUNTER.bit", now - std::chrono::minutes(30));

  QProcess program;
  Start(program);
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
  ASSERT_TRUE(program.waitForFinished(20000)) << AllTitles();
  EXPECT_EQ(program.exitCode(), 0);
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
