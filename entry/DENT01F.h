// The design-entry dialog: design type options, design file list and name,
// file filter, start-tool check box, project and family labels, and the
// buttons for family, project manager, library manager, OK, Cancel, Help.
// Its rules live in DENT01M; the form mirrors a DesignEntryDialog record
// into its controls and forwards every event.
#pragma once

#include "entry/DENT01M.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

namespace kelt {

class DENT01F : public QDialog {
  Q_OBJECT
public:
  // Loads the dialog (DENT01FFormLoad).
  explicit DENT01F(QWidget* parent = nullptr);

  const DesignEntryDialog& Record() const { return m_record; }

protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

private:
  void ShowRecord();
  void OnTypeClicked(const char* type);
  void OnFileClicked(QListWidgetItem* item);
  void OnFileActivated(QListWidgetItem* item);
  void OnOK();
  void OnCancel();

  DesignEntryDialog m_record;
  bool m_centred = false;

  QListWidget* m_cmbFileList = nullptr;
  QLabel* m_lblFile = nullptr;
  QLineEdit* m_txtDesignSelected = nullptr;
  QLabel* m_lblFilter = nullptr;
  QLineEdit* m_txtFilter = nullptr;
  QGroupBox* m_fraType = nullptr;
  QRadioButton* m_optSchematic = nullptr;
  QRadioButton* m_optVHDL = nullptr;
  QRadioButton* m_OptABEL = nullptr;
  QCheckBox* m_cbxStartCapOrNote = nullptr;
  QLabel* m_lblProject = nullptr;
  QLabel* m_lblFamily = nullptr;
  QPushButton* m_cmdSelectFamily = nullptr;
  QPushButton* m_cmdLibraryListEditor = nullptr;
  QPushButton* m_cmdCompile = nullptr;
  QPushButton* m_cmdProjMgr = nullptr;
  QPushButton* m_cmdOK = nullptr;
  QPushButton* m_cmdCancel = nullptr;
  QPushButton* m_cmdHelp = nullptr;
};

} // namespace kelt
