// A checkout for the cache's tests: a project with two sheets and a VHDL
// source, an installation with its device data, and the tools on PATH, all
// below one temporary directory, so a second Checkout is the same design
// at another place. The installation of the checkout last made (or Use()d)
// is the process's.
#pragma once

#include "resultcache/StepKey.h"

#include "core/Environment.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelt::test {

inline constexpr const char* kSheetA = "-- sheet A\r\nwire a b\r\n";
inline constexpr const char* kSheetB = "-- sheet B\r\nsubsheet A\r\n";
// sha256sum of sheet A's bytes.
inline constexpr const char* kSheetASha =
    "4c3775fad7b803ef4c43be48cf9e47c8db10eb71b90c9e6bdf7cf544f46733f2";

class Checkout {
public:
  Checkout() {
    project = dir.MakeDir("work/proj");
    dir.Write("work/proj/SCH/A.1", kSheetA);
    dir.Write("work/proj/SCH/B.1", kSheetB);
    dir.Write("work/proj/cpu.vhd", "entity cpu is end;\n");
    dir.Write("inst/sdir/qmdevs.ptl", "QF1204 84 3\r\n");
    dir.Write("inst/kdev/data/partlist.kdv", "QF1204-84-3\r\n");
    dir.Write("inst/kdev/unified/README", "libraries\r\n");
    Tool("qbuild", "#!/bin/sh\necho qbuild 1\n");
    Tool("snth", "#!/bin/sh\necho snth 1\n");
    Use();
  }
  ~Checkout() {
    SetSdirList("");
    SetKdevList("");
    if (m_path)
      setenv("PATH", m_path->c_str(), 1);
  }

  // Makes this checkout's installation the process's.
  void Use() {
    if (!m_path)
      if (const char* path = std::getenv("PATH"))
        m_path = path;
    SetSdirList(dir / "inst/sdir");
    SetKdevList(dir / "inst/kdev");
    setenv("PATH", (dir / "inst/bin").c_str(), 1);
    SetPathList(dir / "inst/bin");
  }

  void Tool(const std::string& name, const std::string& bytes) {
    const std::string path = dir.Write("inst/bin/" + name, bytes);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  flow::DesignFiles Schematic() const {
    return {project, "b.1", "SCHEMATIC", "QF1200"};
  }
  flow::DesignFiles Vhdl() const {
    return {project, "cpu.vhd", "VHDL", "QF1200"};
  }

  std::string Key(flow::UpdateStage stage, const flow::DesignFiles& design) {
    return KeyWith(stage, design, &options);
  }
  // With the step's option record as KELT keeps it.
  std::string KeptKey(flow::UpdateStage stage,
                      const flow::DesignFiles& design) {
    return KeyWith(stage, design, nullptr);
  }
  std::string KeyWith(flow::UpdateStage stage, const flow::DesignFiles& design,
                      const std::vector<flow::OptionEntry>* fixed) {
    const flow::UpdateNode& node = flow::NodeOf(stage);
    flow::StepFacts facts = resultcache::PlannedInputs(node, design);
    if (fixed != nullptr)
      facts.options = *fixed;
    return KeyText(resultcache::BuildStepKey(
        node, design, facts, device, [this](const std::string& name) {
          const auto at = variables.find(name);
          return at == variables.end() ? std::optional<std::string>()
                                       : std::optional(at->second);
        }));
  }

  TempDir dir;
  std::string project;
  provenance::Device device{"QF1200", "QF1204", "3", "84", "QF1204-84-3"};
  std::vector<flow::OptionEntry> options{{"placer effort", "2"}, {"guide", ""}};
  std::map<std::string, std::string> variables;

private:
  std::optional<std::string> m_path;
};

} // namespace kelt::test
