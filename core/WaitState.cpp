// The leaving flag and the depth of waiting steps.
#include "WaitState.h"

#include "UserPort.h"

#include <QCoreApplication>

namespace kelt {
namespace {

bool g_ending = false;
int g_waitDepth = 0;

} // namespace

void SetProgramEnding() {
  g_ending = true;
  // Quits the main loop and every nested one (waits, dialogs) at once.
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::exit(0);
}

bool ProgramEnding() {
  return g_ending;
}

StepWait::StepWait() {
  if (g_waitDepth++ == 0)
    User().HoldInput(true);
}

StepWait::~StepWait() {
  if (--g_waitDepth == 0)
    User().HoldInput(false);
}

bool StepWaiting() {
  return g_waitDepth > 0;
}

bool StepMayStart() {
  return !StepWaiting() && !ProgramEnding();
}

void ResetProgramEndingForTest() {
  g_ending = false;
}

} // namespace kelt
