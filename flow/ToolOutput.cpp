// Following the waited tools for the Tool Output window.
#include "ToolOutput.h"

#include "FlowMonitor.h"
#include "StepCacheHook.h"
#include "record/RunRecord.h"

#include "core/FileLayer.h"
#include "core/RunObserver.h"
#include "project/ProjectStatus.h"

#include <QFileInfo>

#include <optional>

namespace kelt::flow {
namespace {

// Drives the Tool Output model from tool starts, tool ends and restored runs, and signals Changed
// so that views can refresh. A start resets the model and, for a tool with an output file,
// attaches a follower whose bytes flow into it. The matching end closes the model, compares its
// warnings with the last good run and fills the step's kept output. A restored run goes through
// the same model in one call, without a follower.
std::unique_ptr<ToolOutput> g_output;

// A restored log longer than this is named, not shown (the window keeps
// only its newest lines anyway).
constexpr qint64 kMaxRestoredLog = qint64{16} << 20;

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

} // namespace

ToolOutput::ToolOutput(QObject* parent) : QObject(parent) {}

ToolOutput::~ToolOutput() = default;

void ToolOutput::ToolStarted(const WatchedTool& tool) {
  // Waits nest only for a moment (a batch run inside a step); the window
  // follows the newest.
  m_follower.reset();
  m_pid = tool.pid;
  m_step = tool.step;
  m_log.clear();
  m_new.clear();
  // Begin has to run before the follower exists: the callback appends to the model, and a later
  // Begin would wipe those bytes.
  m_model.Begin(tool.command, !tool.outputFile.empty(), RunClock::now());
  if (!tool.outputFile.empty()) {
    m_follower = std::make_unique<LogFollower>(tool.outputFile,
                                               [this](std::string_view bytes) {
                                                 m_model.Append(bytes);
                                                 emit Changed();
                                               });
  }
  emit Changed();
}

void ToolOutput::ToolEnded(const WatchedTool& tool, const ToolResult& end) {
  // The end of a tool the window has left for a newer one must not close the newer one's model.
  if (tool.pid != m_pid)
    return;
  if (m_follower) {
    m_follower->Drain();
    m_log = m_follower->OnDisk();
    m_follower.reset();
  }
  m_model.End(end, RunClock::now());
  if (!m_log.empty()) {
    // Kept with the run record when the project has one, else beside the
    // log.
    RunRecord* record = Monitor() != nullptr ? &Monitor()->Record() : nullptr;
    // A list that is present but empty is used as it is; only nullopt falls back to the file.
    const std::optional<std::vector<std::string>> recorded =
        record != nullptr ? record->GoodWarnings(m_log) : std::nullopt;
    // The old list has to be read and compared before a good run replaces it below, or this run's
    // own warnings would count as known.
    m_new = NewWarnings(m_model.WarningLines(),
                        recorded ? *recorded : ReadLastGoodWarnings(m_log));
    if (m_model.Good()) {
      std::vector<std::string> texts;
      for (const WarningLine& warning : m_model.WarningLines())
        texts.push_back(warning.text);
      // `recorded` holds a value only when `record` is not null, so the order of the tests guards
      // the dereference. When the record does not keep the list, the file does.
      if (!recorded || !record->KeepGoodWarnings(m_log, texts))
        WriteLastGoodWarnings(m_log, m_model.WarningLines());
    }
  }
  if (m_step != ChartStep::None && m_model.HasOutput()) {
    KeptOutput& kept = m_kept.at(static_cast<std::size_t>(m_step));
    kept.present = true;
    kept.project = Trimmed(ProjectStatus(STATUS_PROJECT));
    kept.design = Trimmed(ProjectStatus(STATUS_DESIGN_NAME));
    kept.ended = RunClock::now();
    kept.command = m_model.Command();
    kept.log = m_log;
    kept.errors = m_model.Errors();
    kept.warnings = m_model.Warnings();
    kept.counts = m_model.CountsText();
    kept.fresh = m_new;
    kept.warningLines = m_model.WarningLineCount();
    kept.good = m_model.Good();
    kept.stopped = end.ending == ToolResult::Ending::Stopped;
  }
  emit Changed();
}

void ToolOutput::ShowRestored(const RunRow& run) {
  if (!run.restored)
    return;
  m_follower.reset();
  // No tool is followed now, so a late end of the earlier one no longer matches m_pid.
  m_pid = 0;
  m_step = run.step;
  m_log = run.log;
  m_new.clear();
  const std::string words = RestoredWords(*run.restored);
  m_model.Begin(words, true, run.started);
  emit Changed();
  m_model.Append(words + "\n");
  if (!run.log.empty()) {
    const QFileInfo log(QString::fromStdString(run.log));
    if (log.size() > kMaxRestoredLog) {
      m_model.Append("The restored log is too long to show here: " + run.log +
                     "\n");
    } else {
      const std::string text = ReadFileBytes(run.log);
      if (DosError())
        ClearDosError();
      else
        m_model.Append(text);
    }
  }
  ToolResult end;
  end.command = words;
  end.started = run.started;
  end.ended = run.ended;
  end.ending = ToolResult::Ending::Exited;
  m_model.End(end, run.ended);
  if (m_step != ChartStep::None) {
    KeptOutput& kept = m_kept.at(static_cast<std::size_t>(m_step));
    // Cleared first because `fresh` and `stopped` are not set below and would remain from an
    // earlier run.
    kept = KeptOutput();
    kept.present = true;
    kept.project = run.directory;
    kept.design = run.design;
    kept.ended = run.ended;
    kept.command = words;
    kept.log = run.log;
    kept.errors = m_model.Errors();
    kept.warnings = m_model.Warnings();
    kept.counts = m_model.CountsText();
    kept.warningLines = m_model.WarningLineCount();
    kept.good = m_model.Good();
  }
  emit Changed();
}

const KeptOutput& ToolOutput::Kept(ChartStep step) const {
  static const KeptOutput kNone;
  // None has no kept output of its own; the static empty one keeps the returned reference valid.
  if (step == ChartStep::None)
    return kNone;
  return m_kept.at(static_cast<std::size_t>(step));
}

ToolOutput* ToolOutputWatch() {
  return g_output.get();
}

void InstallToolOutput() {
  g_output = std::make_unique<ToolOutput>();
  SetToolWatcher(g_output.get());
  SetRestoredRunWatcher([](const RunRow& run) {
    if (g_output)
      g_output->ShowRestored(run);
  });
}

void RemoveToolOutput() {
  // Both watchers are detached before the object is destroyed, so that no call reaches it
  // afterwards.
  SetRestoredRunWatcher({});
  SetToolWatcher(nullptr);
  g_output.reset();
}

} // namespace kelt::flow
