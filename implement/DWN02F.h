// The download dialog DWN02F ("KCable"). A thin form over DownloadDialog
// (DWN02M): OK runs the cable program with the download picture shown.
#pragma once

#include "implement/DWN02M.h"

#include <QDialog>

class QComboBox;

namespace kelt {

class DWN02F : public QDialog {
  Q_OBJECT
public:
  // Fills the lists, then centres itself.
  explicit DWN02F(QWidget* parent);

  const DownloadDialog& State() const { return m_state; }

private:
  void Pull();
  void RunOk();

  DownloadDialog m_state;
  QComboBox* m_cmbPort = nullptr;
  QComboBox* m_cmbConfigFile = nullptr;
};

} // namespace kelt
