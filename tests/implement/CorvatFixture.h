// Test scaffolding for the implementation dialog and its run: an installation
// with a part list and a device table of invented devices, a project with
// KELT.INI and ZPF.PRO, the status table set for one design, every record at
// its start values, a recording user port and a journaling launcher.
#pragma once

#include "tests/support/JournalingLauncher.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <string>
#include <vector>

namespace kelt::test {

class CorvatProject {
public:
  CorvatProject(const std::string& family, const std::string& designName,
                const std::string& designType);
  ~CorvatProject();
  CorvatProject(const CorvatProject&) = delete;
  CorvatProject& operator=(const CorvatProject&) = delete;

  const std::string& Project() const { return m_project; }
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Has(const std::string& name) const;
  // design_part of the project's KELT.INI.
  std::string IniDesignPart() const;
  // Command lines started, in order.
  std::vector<std::string> Started() const;
  std::vector<std::string> BoxTexts() const;

  TempDir dir;
  RecordingUserPort user;
  JournalingLauncher launcher;

private:
  std::string m_project;
};

// The fixture's device data: parts of five families with their grades.
inline constexpr const char* kTestPartList = "; test part list\r\n"
                                             "part1400 Q1408PQ160 Q1408.dev\r\n"
                                             "part1400 Q1408PG120 Q1408.dev\r\n"
                                             "part1400 Q1416PQ208 Q1416.dev\r\n"
                                             "part1400 Q1416BG256 Q1416.dev\r\n"
                                             "part1700 Q1732PC44 Q1732.dev\r\n"
                                             "part1700 Q1732VQ44 Q1732.dev\r\n"
                                             "part1200 1206APC84 1206A.dev\r\n"
                                             "part1520 Q1520PQ100 Q1520.dev\r\n"
                                             "part1810 Q1836PC44 Q1836.dev\r\n";
inline constexpr const char* kTestDevfam = "QF1200A 1206A PC84 -5\r\n"
                                           "QF1400 Q1408 PG120 -5\r\n"
                                           "QF1400 Q1408 PQ160 -4\r\n"
                                           "QF1400 Q1408 PQ160 -5\r\n"
                                           "QF1400 Q1408 PQ160 -6\r\n"
                                           "QF1400 Q1416 PQ208 -6\r\n"
                                           "QF1400 Q1416 PQ208 -5\r\n"
                                           "QF1700 Q1732 PC44 -10\r\n"
                                           "QF1700 Q1732 PC44 -7\r\n"
                                           "QF1520 Q1520 PQ100 -2\r\n"
                                           "QF1700 Q1732 VQ44 -10\r\n"
                                           "QF1810 Q1836 PC44 -10\r\n";

} // namespace kelt::test
