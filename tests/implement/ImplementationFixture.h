// Test scaffolding for the implementation options and profiles: a project
// directory with KELT.INI, the status table set for one design and device,
// both option records at their start values, and a recording user port.
#pragma once

#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <string>

namespace kelt::test {

struct DeviceChoice {
  std::string family = "QF1400";
  std::string device = "4010";
  std::string package = "PQ160";
  std::string speed = "-4";
};

class ImplementationProject {
public:
  // With an empty iniText no KELT.INI is written.
  explicit ImplementationProject(
      const DeviceChoice& device = {}, const std::string& designName = "top.1",
      const std::string& iniText = "[settings]\r\ndesign_type=SCHEMATIC\r\n");
  ~ImplementationProject();
  ImplementationProject(const ImplementationProject&) = delete;
  ImplementationProject& operator=(const ImplementationProject&) = delete;

  // The project directory and files in it.
  const std::string& Project() const { return m_project; }
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Has(const std::string& name) const;
  // The names in the project directory, sorted.
  std::string Listing() const;

  TempDir dir;
  RecordingUserPort user;

private:
  std::string m_project;
};

} // namespace kelt::test
