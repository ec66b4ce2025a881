// What the Tool Output window shows, kept while it is hidden too: the
// watcher of the waited tools follows each one's output into the model,
// and after a good run keeps its warnings (in the run record, else beside
// the log) so that the next run can tell which of its warnings are new.
#pragma once

#include "TOUT01M.h"
#include "platform/LogFollower.h"
#include "record/RunRow.h"

#include "core/ToolWatch.h"

#include <QObject>

#include <array>
#include <memory>

namespace kelt::flow {

class ToolOutput final : public QObject, public ToolWatcher {
  Q_OBJECT
public:
  explicit ToolOutput(QObject* parent = nullptr);
  ~ToolOutput() override;

  void ToolStarted(const WatchedTool& tool) override;
  void ToolEnded(const WatchedTool& tool, const ToolResult& end) override;
  // A step restored from a result cache: its output is the restore's words
  // and the restored log under them, kept as its step's last output.
  void ShowRestored(const RunRow& run);

  ToolOutputModel& Model() { return m_model; }
  // After a run with output: its warnings the last good run did not have.
  const std::vector<WarningLine>& NewWarningLines() const { return m_new; }
  // The log on disk of the last run, empty when it wrote none.
  const std::string& LogPath() const { return m_log; }
  // The step the tool shown runs for (None: started outside a step).
  ChartStep Step() const { return m_step; }
  // The step's kept output (not present before its first such tool).
  const KeptOutput& Kept(ChartStep step) const;

signals:
  // New output, a start or an end: the window takes what is new.
  void Changed();

private:
  ToolOutputModel m_model;
  std::unique_ptr<LogFollower> m_follower;
  std::int64_t m_pid = 0;
  std::string m_log;
  std::vector<WarningLine> m_new;
  ChartStep m_step = ChartStep::None;
  std::array<KeptOutput, kChartStepCount> m_kept;
};

// The program's tool output while one is installed, else nullptr.
ToolOutput* ToolOutputWatch();
// Creates it and installs it as the tool watcher; RemoveToolOutput takes it
// away again.
void InstallToolOutput();
void RemoveToolOutput();

} // namespace kelt::flow
