// Shared set-up of the verification tests.
#include "VerificationFixture.h"

#include "core/Environment.h"
#include "core/VerificationReport.h"
#include "entry/FamilySelection.h"
#include "project/PartTable.h"
#include "project/ProjectStatus.h"
#include "tests/support/Environment.h"

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace kelt::test {
namespace {

void ResetProcessState() {
  for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key) {
    ProjectStatus(key, STATUS_RESET);
  }
  SetInstallation({});
  SetSdirList({});
  SetPathList({});
  SetKdevList({});
  SetKdevepldList({});
  ClearVerificationReport();
  SetFamilyDialogRunner({});
}

} // namespace

VerificationTest::VerificationTest()
    : m_previousDirectory(std::filesystem::current_path().string()) {
  ResetProcessState();
}

VerificationTest::~VerificationTest() {
  std::error_code ec;
  std::filesystem::current_path(m_previousDirectory, ec);
  for (const auto& [name, value] : m_savedEnv) {
    if (value) {
      kelt::test::SetEnvironment(name.c_str(), value->c_str());
    } else {
      kelt::test::UnsetEnvironment(name.c_str());
    }
  }
  ResetProcessState();
}

void VerificationTest::SetEnv(const std::string& name,
                              const std::optional<std::string>& value) {
  if (!m_savedEnv.count(name)) {
    const char* old = std::getenv(name.c_str());
    m_savedEnv[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  if (value) {
    kelt::test::SetEnvironment(name.c_str(), value->c_str());
  } else {
    kelt::test::UnsetEnvironment(name.c_str());
  }
}

std::vector<std::string> VerificationTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const RecordedBox& box : user.boxes) {
    texts.push_back(box.text);
  }
  return texts;
}

std::vector<std::string> VerificationTest::ReportLinesNow() {
  std::vector<std::string> lines;
  const std::string& text = VerificationReportText();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(text.substr(pos) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

void VerificationTest::OnStartOf(const std::string& program,
                                 std::function<void()> action) {
  launcher.onStart = [program,
                      action = std::move(action)](const LaunchRecord& started) {
    if (started.program == program) {
      action();
    }
  };
}

std::vector<std::string> VerificationTest::StartedTexts() const {
  std::vector<std::string> texts;
  for (const LaunchRecord& started : launcher.starts) {
    texts.push_back(started.text);
  }
  return texts;
}

std::string VerificationTest::WriteProgram(const std::string& name) const {
  const std::string path = dir.Write(name, "#!/bin/sh\nexit 0\n");
  chmod(path.c_str(), 0755);
  return path;
}

} // namespace kelt::test
