// The start-up checks against a demo installation written by the real
// kelt-demo program, with its environment taken from the shell snippet it
// prints and the stand-in programs on PATH: a clean report, every tool found.
#include "core/VerificationReport.h"
#include "tests/support/Environment.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/Shell.h"
#include "tests/support/TempDir.h"
#include "verify/Verification.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

// Runs the start-up checks inside the test's own process, so it must change that process's
// environment and working directory and put both back. The installation's name and value pairs are
// applied one by one while the old values are kept. The checks then run, and their facts and
// report text are copied out before anything is restored, so the expectations at the end read only
// local copies.
TEST(VerificationDemoE2E, DemoInstallationVerifiesCleanly) {
  TempDir dir;
  const std::string previousDirectory =
      std::filesystem::current_path().string();
  std::string error;
  const auto installation =
      WriteDemoInstallation(KELT_DEMO_PROGRAM, dir / "demo", error);
  ASSERT_EQ(installation.size(), 4U) << error;
  std::vector<std::pair<std::string, std::string>> saved;
  for (const auto& [name, value] : installation) {
    // The old value is copied into a string before the variable is set, because setting it can
    // invalidate the pointer getenv returned.
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? old : "");
    kelt::test::SetEnvironment(name.c_str(), value.c_str());
  }
  // With position 0, rfind can match only at the very start, so this is a prefix test on the
  // fourth pair's value.
  ASSERT_EQ(installation[3].second.rfind(KELT_STANDIN_BIN, 0), 0U)
      << "stand-ins first on PATH";

  RecordingUserPort user;
  ClearVerificationReport();
  const StartupFacts facts = RunVerificationChecks();
  const std::string report = VerificationReportText();

  for (const auto& [name, value] : saved) {
    kelt::test::SetEnvironment(name.c_str(), value.c_str());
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
  // The message is evaluated only when the expectation fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
}

} // namespace
} // namespace kelt::test
