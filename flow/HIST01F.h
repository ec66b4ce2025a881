// The History window: the project's recorded runs, newest first, filtered
// by step and result, a page at a time with how many there are; a run's log
// opens in Notepad, and a good run of a step that makes data can ask what
// made its products. A page costs the same with a million runs as with ten:
// the record reads only its rows, their long texts cut.
#pragma once

#include "record/RunRecord.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableWidget;
class QPushButton;

namespace kelt::flow {

// At most this many runs are listed at once; Older and Newer page on.
inline constexpr int kHistoryRows = 2000;
// A command (or directory) is listed with at most this many characters.
inline constexpr int kHistoryTextLength = 400;

class HIST01F final : public QDialog {
  Q_OBJECT
public:
  explicit HIST01F(RunRecord& record, QWidget* parent = nullptr);
  // The log path of the selected run, empty when it has none.
  std::string SelectedLog() const;
  // The selected run, when one is.
  const RunRow* SelectedRun() const;

  // The first run's place on the page and how many runs the filters let
  // through.
  int Offset() const { return m_offset; }
  std::int64_t Total() const { return m_total; }

private:
  void Filter();
  void Fill();
  void OpenLog();
  void AskWhatMade();
  void SelectionChanged();

  RunRecord& m_record;
  std::vector<RunRow> m_rows;
  QComboBox* m_step = nullptr;
  QComboBox* m_result = nullptr;
  QTableWidget* m_table = nullptr;
  QPushButton* m_log = nullptr;
  QPushButton* m_whatMade = nullptr; // while "What made this?" is offered
  QLabel* m_count = nullptr;
  QPushButton* m_newer = nullptr;
  QPushButton* m_older = nullptr;
  int m_offset = 0;
  std::int64_t m_total = 0;
};

} // namespace kelt::flow
