// The implementation dialog CORK01F. A thin form: it mirrors a CorvatDialog
// (CORK01M) into its controls, hands every event to the logic and shows the
// result again; OK runs the implementation (ImplementationRun.h).
#pragma once

#include "implement/CORK01M.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelt {

class CORK01F : public QDialog {
  Q_OBJECT
public:
  // Runs the load logic, then centres itself. When the device lists could
  // not be filled the dialog closes itself as soon as it is shown.
  explicit CORK01F(QWidget* parent);

  const CorvatDialog& State() const { return m_state; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void Build();
  void Pull();
  void Push();
  void RunOk();
  void OpenImplementationOptions();
  void OpenSynthesisOptions();

  CorvatDialog m_state;
  bool m_pushing = false;
  bool m_running = false; // OK's run is in progress
  // The entries the three lists show now.
  std::vector<std::string> m_shownParts;
  std::vector<std::string> m_shownPackages;
  std::vector<std::string> m_shownSpeeds;
  QGroupBox* m_fraDevice = nullptr;
  QLabel* m_lblPart = nullptr;
  QLabel* m_lblPackage = nullptr;
  QLabel* m_lblSpeed = nullptr;
  QComboBox* m_cmbPart = nullptr;
  QComboBox* m_cmbPackage = nullptr;
  QComboBox* m_cmbSpeed = nullptr;
  QGroupBox* m_Mh3dFrame1 = nullptr;
  QCheckBox* m_cbxGuideFile = nullptr;
  QLineEdit* m_txtGuideFile = nullptr;
  QPushButton* m_cmdGuideBrowse = nullptr;
  QCheckBox* m_cbxConFile = nullptr;
  QLineEdit* m_txtConFile = nullptr;
  QPushButton* m_cmdConBrowse = nullptr;
  QGroupBox* m_Mh3dFrame2 = nullptr;
  QCheckBox* m_cbxProduceConfig = nullptr;
  QGroupBox* m_fraOther = nullptr;
  QCheckBox* m_cbxRunSynthesisOnly = nullptr;
  QPushButton* m_cmdImpOptions = nullptr;
  QPushButton* m_cmdSynOptions = nullptr;
  QPushButton* m_cmdOK = nullptr;
  QPushButton* m_cmdCancel = nullptr;
  QPushButton* m_cmdHelp = nullptr;
};

} // namespace kelt
