// The exploration window's tests: the demo project implemented once, the
// design chosen in the status table and the real launcher installed, as
// the window finds them when Tools, Explore... opens it.
#pragma once

#include "ExploreChecks.h"

#include "platform/ProcessLauncher.h"
#include "project/ProjectStatus.h"

#include "tests/support/RecordingUserPort.h"

namespace kelt::test {

class ExploreWindowProject : public ExploreFixture {
protected:
  void SetUp() override {
    ExploreFixture::SetUp();
    ImplementOnce();
    ProjectStatus(STATUS_PROJECT, project);
    ProjectStatus(STATUS_DESIGN_NAME, "COUNTER.1");
    ProjectStatus(STATUS_FAMILY, "QF1400");
    SetLauncherPort(&m_launcher);
  }
  void TearDown() override {
    SetLauncherPort(nullptr);
    ProjectStatus(STATUS_PROJECT, "STATUS_RESET");
    ExploreFixture::TearDown();
  }

  RecordingUserPort user;

private:
  ProcessLauncher m_launcher;
};

} // namespace kelt::test
