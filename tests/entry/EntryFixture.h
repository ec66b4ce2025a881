// Shared set-up of the device-data and family tests: a temporary
// installation (device table, KDEV and KDEVEPLD libraries, part list) and a
// project directory, wired into the process-wide state, and environment
// variables set for one test only.
#pragma once

#include "core/Environment.h"
#include "project/PartTable.h"
#include "project/ProjectStatus.h"
#include "tests/support/Environment.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace kelt::test {

// Sets (or unsets) one environment variable and puts the old value back.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::optional<std::string>& value)
      : m_name(name) {
    if (const char* old = std::getenv(name))
      m_old = old;
    if (value)
      kelt::test::SetEnvironment(name, value->c_str());
    else
      kelt::test::UnsetEnvironment(name);
  }
  ~ScopedEnv() {
    if (m_old)
      kelt::test::SetEnvironment(m_name, m_old->c_str());
    else
      kelt::test::UnsetEnvironment(m_name);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* m_name;
  std::optional<std::string> m_old;
};

class EntryTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
      ProjectStatus(key, STATUS_RESET);
    PartTable().clear();
    InstallationDirectories dirs;
    dirs.deviceTable = dir.MakeDir("sdir");
    dirs.kdevLibrary = dir.MakeDir("kdev/unified");
    dirs.kdevepldLibrary = dir.MakeDir("epld/LIB/STDLIBS");
    dirs.partList = dir.MakeDir("kdev/DATA");
    dirs.vendorData = dirs.partList;
    SetInstallation(dirs);
    project = dir.MakeDir("project");
    ProjectStatus(STATUS_PROJECT, project);
  }
  void TearDown() override {
    SetInstallation({});
    PartTable().clear();
  }

  // The texts of every box shown, in order.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const RecordedBox& box : user.boxes)
      texts.push_back(box.text);
    return texts;
  }
  void WriteKeltIni(const std::string& familyType) const {
    dir.Write("project/KELT.INI",
              "[settings]\r\ndesign_type=SCHEMATIC\r\nfamily_type=" +
                  familyType + "\r\n");
  }

  TempDir dir;
  RecordingUserPort user;
  std::string project;
};

} // namespace kelt::test
