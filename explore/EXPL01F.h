// The exploration window (Tools, "Explore..."): effort ranges and up to two
// switches, the engine and its settings, the number of variants before
// starting, the variants side by side while and after they run (how many
// are done, each one's time ticking; sortable, the best by the chosen figure
// marked), a plot of two figures with the Pareto front, Stop, and Adopt of
// the selected variant. Rules in EXPL01M; the run in Exploration.
#pragma once

#include "EXPL01M.h"
#include "Exploration.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kelt::flow {

class ExplorePlot;

class EXPL01F final : public QDialog {
  Q_OBJECT
public:
  // `keltProgram` is the program each variant runs.
  EXPL01F(std::string keltProgram, QWidget* parent = nullptr);
  ~EXPL01F() override;

  const ExploreDialogState& State() const { return m_state; }
  // Why settings of KELT.INI's [explore] could not be used, one a line;
  // empty when all could.
  const std::string& UnusableSettings() const { return m_unusableText; }
  // The results shown, in variant order (empty before a run).
  std::vector<VariantResult> Results() const;

signals:
  // The table shows a change of the variants' states.
  void ProgressShown();

protected:
  // Escape and the title bar's close wait until the variants have ended.
  void reject() override;

private:
  void ReadControls();
  void Refresh();
  void FillTable();
  // The running variants' times and the progress line, between changes.
  void Tick();
  void FillPlot();
  void SelectVariant(int variant);
  std::vector<std::string> TableSwitches() const;
  void Start();
  void Stop();
  void Adopt();

  std::string m_program;
  ExploreDialogState m_state;
  ExploreDialogState m_openedState;
  std::vector<std::string> m_unusable; // [explore] keys that cannot be used
  std::string m_unusableText;
  FigureTable m_figures;
  std::vector<ResultColumn> m_columns;
  int m_adopted = 0;
  QTimer m_tick;
  std::unique_ptr<Exploration> m_exploration;
  QSpinBox* m_placementFrom = nullptr;
  QSpinBox* m_placementTo = nullptr;
  QSpinBox* m_routingFrom = nullptr;
  QSpinBox* m_routingTo = nullptr;
  QComboBox* m_switch1 = nullptr;
  QComboBox* m_switch2 = nullptr;
  QComboBox* m_engine = nullptr;
  QSpinBox* m_slots = nullptr;
  QLineEdit* m_partition = nullptr;
  QLineEdit* m_licenses = nullptr;
  QComboBox* m_rank = nullptr;
  QComboBox* m_plotX = nullptr;
  QComboBox* m_plotY = nullptr;
  QLabel* m_count = nullptr;
  QLabel* m_progress = nullptr;
  QWidget* m_results = nullptr; // table and plot side by side, or tabs
  QTableWidget* m_table = nullptr;
  ExplorePlot* m_plot = nullptr;
  QPushButton* m_start = nullptr;
  QPushButton* m_stop = nullptr;
  QPushButton* m_adopt = nullptr;
  QPushButton* m_close = nullptr;
};

// Adds Tools, "Explore..." to the menu: the window for the current design,
// or the box that says why it cannot be explored.
void AddExploreMenuItem(QMenu* menu, QWidget* parent);

} // namespace kelt::flow
