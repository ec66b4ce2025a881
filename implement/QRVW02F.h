// The EPLD options dialog QRVW02F ("Corvat EPLD Design Implementation"). A
// thin form: it mirrors an EpldDialogState (QRVW02M) into its controls; OK
// accepts it into the EPLD options record and KELT.INI.
#pragma once

#include "implement/QRVW02M.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kelt {

class QRVW02F : public QDialog {
  Q_OBJECT
public:
  // Loads the record (LoadEPLDDialog) and centres itself.
  explicit QRVW02F(QWidget* parent = nullptr);

  // The controls as they are now.
  EpldDialogState State() const;

private:
  void Push();
  void Ok();

  EpldDialogState m_state;
  QCheckBox* m_cbxProduceDeviceProgData = nullptr;
  QLabel* m_lblSignature = nullptr;
  QLineEdit* m_txtSignature = nullptr;
  QCheckBox* m_cbxProducePinFreezeFile = nullptr;
  QCheckBox* m_cbxProduceStaticTimRep = nullptr;
  QButtonGroup* m_pinGroup = nullptr;
  QRadioButton* m_obtFreezePins = nullptr;
  QRadioButton* m_obtIgnorePinAss = nullptr;
  QCheckBox* m_cbxIgnorePinAss = nullptr;
  QCheckBox* m_cbxDriveUnusedIO = nullptr;
};

} // namespace kelt
