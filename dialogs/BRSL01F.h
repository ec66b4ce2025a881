// The file-browse dialog: drive list, directory list, file list with its
// pattern, the file-name and file-type boxes, OK, Cancel and Help. Its rules
// live in BRSL01M; the form mirrors a BrowseDialog record into its controls
// and forwards every event.
#pragma once

#include "project/BRSL01M.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kelt {

class BRSL01F : public QDialog {
  Q_OBJECT
public:
  // Loads the dialog (BRSL01FFormLoad) on the prepared record, which must
  // outlive the form.
  explicit BRSL01F(BrowseDialog& record, QWidget* parent = nullptr);

  const BrowseDialog& Record() const { return m_record; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void ShowRecord();
  void OnDriveChosen(int index);
  void OnDirectoryActivated(QListWidgetItem* item);
  void OnFileClicked(QListWidgetItem* item);
  void OnFileActivated(QListWidgetItem* item);
  void OnOK();

  BrowseDialog& m_record;
  bool m_updating = false;
  bool m_centred = false;

  QLabel* m_lblDrive = nullptr;
  QComboBox* m_searchDrive = nullptr;
  QLabel* m_lblDir = nullptr;
  QListWidget* m_searchDir = nullptr;
  QLabel* m_txtDirName = nullptr;
  QLabel* m_lblFileName = nullptr;
  QLineEdit* m_txtFileSelected = nullptr;
  QListWidget* m_fillFiles = nullptr;
  QLabel* m_lblFilesOfType = nullptr;
  QLineEdit* m_txtFilesOfType = nullptr;
  QPushButton* m_cmdOK = nullptr;
  QPushButton* m_cmdCancel = nullptr;
  QPushButton* m_cmdHelp = nullptr;
};

// Makes BRSL01MExec show BRSL01F modally over the active dialog.
void InstallBrowseDialog();

} // namespace kelt
