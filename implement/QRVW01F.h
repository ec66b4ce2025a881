// The implementation options dialog QRVW01F ("Corvat Implementation
// Options"). A thin form: it mirrors an ImplementationOptionsState (QRVW01M)
// into its controls and hands every change to the logic.
#pragma once

#include "implement/QRVW01M.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace kelt {

class QRVW01F : public QDialog {
  Q_OBJECT
public:
  // Loads the record for the current family (LoadOptions, AdaptToFamily)
  // and centres itself.
  explicit QRVW01F(QWidget* parent = nullptr);

  const ImplementationOptionsState& State() const { return m_state; }

private:
  struct EffortRow {
    QLineEdit* entry = nullptr;
    QScrollBar* bar = nullptr;
  };

  void Push();
  void Pull();
  void EntryFinished(Effort effort);
  void Defaults();
  void Ok();

  ImplementationOptionsState m_state;
  bool m_pushing = false;
  QGroupBox* m_Mh3dFrame2 = nullptr;
  QLabel* m_lblLeft = nullptr;
  QLabel* m_lblRight = nullptr;
  EffortRow m_placement;
  EffortRow m_routing;
  QCheckBox* m_cbxPackDesign = nullptr;
  QCheckBox* m_cbxCreateRPMS = nullptr;
  QCheckBox* m_cbxUseGlobalBuffers = nullptr;
  QCheckBox* m_cbxMergeFFIO = nullptr;
  QCheckBox* m_cbxTrimUnconnected = nullptr;
  QCheckBox* m_cbxUnusedGlobalBuffers = nullptr;
  QCheckBox* m_cbxKDEVPerformance = nullptr;
  QButtonGroup* m_clbsGroup = nullptr;
  std::array<QRadioButton*, 3> m_optCLBS{};
};

} // namespace kelt
