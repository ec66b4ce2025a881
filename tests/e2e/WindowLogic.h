// The window program's logic in a test's own process: the modules installed
// with the test's ports, the start-up's checks and module defaults on a
// project, the window's session of choices. All of it is undone when the
// value goes, in the order the program undoes it at its end: a flow monitor
// left installed would close its run record from the exit handlers, after
// Qt's database registry is gone, and crash the test program once every
// test has passed.
#pragma once

#include "app/InstallModules.h"
#include "core/LauncherPort.h"
#include "core/StartupHooks.h"
#include "core/UserPort.h"
#include "flow/FlowMonitor.h"
#include "flow/KeptChoices.h"
#include "implement/QRVW01M.h"
#include "project/ProjectStatus.h"
#include "steps/HeadlessSteps.h"
#include "verify/Verification.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kelt::test {

class WindowLogic {
public:
  WindowLogic(UserPort& user, LauncherPort& launcher)
      : m_cwd(std::filesystem::current_path()) {
    SetUserPort(&user);
    SetLauncherPort(&launcher);
    InstallModules();
  }
  ~WindowLogic() {
    flow::EndWindowSession();
    flow::RemoveFlow();
    SetLauncherPort(nullptr);
    SetUserPort(nullptr);
    SetProjectDirectoryOverride({});
    for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
      ProjectStatus(key, STATUS_RESET);
    InitImplementationOptions();
    std::filesystem::current_path(m_cwd);
  }
  WindowLogic(const WindowLogic&) = delete;
  WindowLogic& operator=(const WindowLogic&) = delete;

  // The start-up on the project: its checks (asking nothing; they change
  // into the project, which the value changes back from), the modules'
  // defaults, the window's session and the choices the project keeps.
  void Start(const std::string& project) {
    SetProjectDirectoryOverride(project);
    {
      const steps::NoDialogs checksAskNothing;
      const StartupFacts facts = RunVerificationChecks();
      ASSERT_TRUE(facts.projectVerified) << facts.projectProblem;
    }
    RunModuleDefaults();
    flow::BeginWindowSession();
    flow::LoadProjectChoices();
  }

private:
  std::filesystem::path m_cwd;
};

} // namespace kelt::test
