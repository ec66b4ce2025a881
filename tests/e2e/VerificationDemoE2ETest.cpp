// The start-up checks against a demo installation written by the real
// kelt-demo program, with its environment taken from the shell snippet it
// prints and the stand-in programs on PATH: a clean report, every tool found.
#include "core/VerificationReport.h"
#include "shell/Verification.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

// Output of a shell command line.
std::string RunShell(const std::string& commandLine, int& status) {
  std::string output;
  FILE* pipe = popen(commandLine.c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    output.append(buffer.data(), n);
  }
  status = pclose(pipe);
  return output;
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

TEST(VerificationDemoE2E, DemoInstallationVerifiesCleanly) {
  TempDir dir;
  const std::string previousDirectory =
      std::filesystem::current_path().string();
  const char* const names[] = {"SDIR", "KDEV", "KDEVEPLD", "PATH"};
  // Source the printed snippet in a shell and read back what it set.
  int status = 0;
  const std::string values = RunShell(
      "eval \"$(" + Quote(KELT_DEMO_PROGRAM) + " " + Quote(dir / "demo") +
          ")\" && printf '%s\\n' \"$SDIR\" \"$KDEV\" \"$KDEVEPLD\" \"$PATH\"",
      status);
  ASSERT_EQ(status, 0) << values;
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (lines.size() < 4 && pos < values.size()) {
    const std::size_t end = values.find('\n', pos);
    lines.push_back(values.substr(pos, end - pos));
    pos = end == std::string::npos ? values.size() : end + 1;
  }
  ASSERT_EQ(lines.size(), 4U) << values;
  std::vector<std::pair<std::string, std::string>> saved;
  for (std::size_t i = 0; i < 4; ++i) {
    const char* old = std::getenv(names[i]);
    saved.emplace_back(names[i], old ? old : "");
    setenv(names[i], lines[i].c_str(), 1);
  }
  ASSERT_EQ(lines[3].rfind(KELT_STANDIN_BIN, 0), 0U)
      << "stand-ins first on PATH";

  RecordingUserPort user;
  ClearVerificationReport();
  const StartupFacts facts = RunVerificationChecks();
  const std::string report = VerificationReportText();

  for (const auto& [name, value] : saved) {
    setenv(name.c_str(), value.c_str(), 1);
  }
  std::filesystem::current_path(previousDirectory);

  EXPECT_NE(report.find("      PROJECT VERIFICATION OK \r\n"),
            std::string::npos)
      << report;
  for (const char* tool :
       {"PLANIX", "SCRIBA", "SIMORA", "WAVEL", "QBUILD", "WIR2QDL", "KDESK"}) {
    EXPECT_NE(report.find("      " + std::string(tool) + ".EXE WAS FOUND \r\n"),
              std::string::npos)
        << tool;
  }
  EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;
  EXPECT_EQ(report.find("WARNING"), std::string::npos) << report;
  EXPECT_FALSE(facts.suiteHasError);
  EXPECT_TRUE(facts.vendorToolFound);
  EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
}

} // namespace
} // namespace kelt::test
