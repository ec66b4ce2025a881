// The window's rebuild: the project held, the busy pointer on, the answer
// shown.
#include "RebuildAction.h"

#include "Rebuild.h"

#include "flow/FlowMonitor.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/UserPort.h"
#include "core/WaitState.h"
#include "project/ProjectLock.h"

#include <QCoreApplication>

namespace kelt::flow {
namespace {

// Rebuilds the current design's implementation step and reports the result to the user. Control
// passes through the checks on step, design and lock first, then RebuildStep does the work and its
// Reproducibility becomes one sentence for both the message line and the closing box. The early
// returns all come before the busy pointer is set, so none of them leaves it on.
constexpr const char* kTitle = "Rebuild and Compare";

} // namespace

void RebuildAndCompare() {
  if (!StepMayStart())
    return;
  const DesignFiles design = CurrentDesignFiles();
  if (design.designName.empty()) {
    ShowBox("Please select design using Scriba Button", Icon::Information,
            Buttons::Ok, kTitle);
    return;
  }
  FlowMonitor* monitor = Monitor();
  if (monitor != nullptr)
    monitor->Refresh();
  // No step may write the products while they are compared.
  ProjectLock lock(ResolvePath(design.projectDirectory));
  if (!lock.Held() && lock.Problem().empty()) {
    ShowBox(ProjectBusyText(lock), Icon::Exclamation, Buttons::Ok, kTitle);
    return;
  }
  const StepWait busy;
  RebuildRequest request;
  request.design = design;
  request.node = RebuildNode("implement");
  // The running program's own path, so the step in the copy is run by the same executable as this
  // window.
  request.keltProgram = QCoreApplication::applicationFilePath().toStdString();
  ShowMessage(std::string(kTitle) + ": rebuilding " + request.node->title +
              " of " + design.designName);
  User().SetBusy(true);
  // The record stays the monitor's; without a monitor RebuildStep gets null, and the answer is
  // shown but not kept.
  RunRecord* record = monitor != nullptr ? &monitor->Record() : nullptr;
  const Reproducibility r = RebuildStep(request, record);
  User().SetBusy(false);
  const std::string words = std::string(request.node->title) + " of " +
                            design.designName + ": " + ReproducibilityText(r);
  ShowMessage(std::string(kTitle) + ": " + words);
  // Refreshed a second time because RebuildStep may have put a new answer in the record.
  if (monitor != nullptr)
    monitor->Refresh();
  ShowBox(words,
          r.result == Reproducibility::Result::Reproducible ? Icon::Information
                                                            : Icon::Exclamation,
          Buttons::Ok, kTitle);
}

} // namespace kelt::flow
