// The simulation dialog FSIM01F, in functional or timing mode. A thin form:
// it mirrors a SimulationDialogState (FSIM01M) into its controls, hands
// every click to the logic and shows the result again.
#pragma once

#include "simulate/FSIM01M.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kelt {

class FSIM01F : public QDialog, public SimulationDialogHost {
  Q_OBJECT
public:
  // Lays itself out for the mode and family and restores the remembered
  // options (SetupSimulationDialog), then centres itself.
  FSIM01F(QWidget* parent, bool timingMode);

  const SimulationDialogState& State() const { return m_state; }

  // FSIM02F over this dialog.
  void ShowPartSelection() override;

public slots:
  // Cancel, Escape and the close box: not ready.
  void reject() override;

private:
  void Pull();
  void Push();
  void Place(QWidget* widget, const DialogControl& control);
  void RunOk();

  SimulationDialogState m_state;
  double m_twipsPerPixel = 15.0;
  QCheckBox* m_cbxCmdFile = nullptr;
  QLineEdit* m_txtCmdFile = nullptr;
  QPushButton* m_cmdCmdBrowse = nullptr;
  QCheckBox* m_cbxDesign = nullptr;
  QCheckBox* m_cbxExecute = nullptr;
  QCheckBox* m_Mh3dExeNet = nullptr;
  QPushButton* m_cmdOK = nullptr;
  QPushButton* m_cmdCancel = nullptr;
  QPushButton* m_cmdHelp = nullptr;
  QPushButton* m_CmdSelectPart = nullptr;
};

} // namespace kelt
