// The History window: the project's recorded runs, newest first, filtered
// by step and result; a run's log opens in Notepad.
#pragma once

#include "RunRecord.h"

#include <QDialog>

class QComboBox;
class QTableWidget;
class QPushButton;

namespace kelt::flow {

// At most this many runs are listed at once; the filters reach older ones.
inline constexpr int kHistoryRows = 2000;

class HIST01F final : public QDialog {
  Q_OBJECT
public:
  explicit HIST01F(RunRecord& record, QWidget* parent = nullptr);
  // The log path of the selected run, empty when it has none.
  std::string SelectedLog() const;

private:
  void Fill();
  void OpenLog();

  RunRecord& m_record;
  std::vector<RunRow> m_rows;
  QComboBox* m_step = nullptr;
  QComboBox* m_result = nullptr;
  QTableWidget* m_table = nullptr;
  QPushButton* m_log = nullptr;
};

} // namespace kelt::flow
