// The EPLD options dialog's widgets.
#include "QRVW02F.h"

#include "core/Help.h"
#include "implement/OptionWidgets.h"
#include "platform/DisplayText.h"
#include "ui/WindowUtilities.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelt {
namespace {

// Builds the EPLD dialog and mirrors one EpldDialogState into it: Push writes m_state to the
// widgets, and State lays the widgets' present values over a copy of m_state. The user's changes
// stay in the widgets until State is called, as the handler of the programming data box and OK do;
// OK passes the result to AcceptEPLDOptions. Ignoring pin assignments has two stacked controls, a
// check box and an option button, and the check box's visible flag decides which of them is seen.
void Show(QAbstractButton* box, const EpldControl& control) {
  box->setChecked(control.value == 1);
  box->setEnabled(control.enabled);
  box->setVisible(control.visible);
}

int Value(const QAbstractButton* box) {
  return box->isChecked() ? 1 : 0;
}

} // namespace

QRVW02F::QRVW02F(QWidget* parent) : QDialog(parent) {
  setObjectName("QRVW02F");
  setWindowTitle("Corvat EPLD Design Implementation");
  setModal(true);

  auto* targets =
      MakeControl<QGroupBox>(this, "fraOptTargets", "Optional Targets");
  auto* targetsLayout = new QGridLayout(targets);
  m_cbxProduceDeviceProgData = MakeControl<QCheckBox>(
      targets, "cbxProduceDeviceProgData", "Produce Device Programming Data");
  m_lblSignature = MakeControl<QLabel>(targets, "lblSignature", "Signature:");
  // Made by hand because MakeControl passes the caption as first argument, which a QLineEdit would
  // take as its text.
  m_txtSignature = new QLineEdit(targets);
  m_txtSignature->setObjectName("txtSignature");
  m_txtSignature->setAccessibleName("Signature:");
  m_lblSignature->setBuddy(m_txtSignature);
  InstallUpperCase(m_txtSignature);
  m_cbxProducePinFreezeFile = MakeControl<QCheckBox>(
      targets, "cbxProducePinFreezeFile", "Produce Pin Freeze File");
  m_cbxProduceStaticTimRep = MakeControl<QCheckBox>(
      targets, "cbxProduceStaticTimRep", "Produce Static Timing Report");
  targetsLayout->addWidget(m_cbxProduceDeviceProgData, 0, 0, 1, 2);
  targetsLayout->addWidget(m_lblSignature, 1, 0);
  targetsLayout->addWidget(m_txtSignature, 1, 1);
  targetsLayout->addWidget(m_cbxProducePinFreezeFile, 2, 0, 1, 2);
  targetsLayout->addWidget(m_cbxProduceStaticTimRep, 3, 0, 1, 2);

  auto* options =
      MakeControl<QGroupBox>(this, "fraImpOptions", "Implementation Options");
  auto* optionsLayout = new QVBoxLayout(options);
  m_obtFreezePins =
      MakeControl<QRadioButton>(options, "obtFreezePins", "Freeze Pins");
  m_obtIgnorePinAss = MakeControl<QRadioButton>(
      options, "obtIgnorePinAss", "Ignore Pin Assignments In Schematics");
  m_cbxIgnorePinAss = MakeControl<QCheckBox>(
      options, "cbxIgnorePinAss", "Ignore Pin Assignments In Schematics");
  m_pinGroup = new QButtonGroup(this);
  m_pinGroup->addButton(m_obtFreezePins);
  m_pinGroup->addButton(m_obtIgnorePinAss);
  // The check box lies over the option button it replaces.
  auto* pinChoice = new QStackedLayout;
  // The default mode shows just the current widget and hides the rest; here both stay in place and
  // Push sets which is visible.
  pinChoice->setStackingMode(QStackedLayout::StackAll);
  // The first widget added becomes the current one, and in this mode the current one is raised to
  // the top.
  pinChoice->addWidget(m_cbxIgnorePinAss);
  pinChoice->addWidget(m_obtIgnorePinAss);
  m_cbxDriveUnusedIO =
      MakeControl<QCheckBox>(options, "cbxDriveUnusedIO", "Drive Unused I/O");
  optionsLayout->addWidget(m_obtFreezePins);
  optionsLayout->addLayout(pinChoice);
  optionsLayout->addWidget(m_cbxDriveUnusedIO);

  auto* ok = MakeControl<QPushButton>(this, "cmdOK", "&OK");
  ok->setDefault(true);
  auto* cancel = MakeControl<QPushButton>(this, "cmdCancel", "&Cancel");
  auto* help = MakeControl<QPushButton>(this, "cmdHelp", "&Help");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {ok, cancel, help})
    buttons->addWidget(button);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(targets);
  layout->addWidget(options);
  layout->addLayout(buttons);

  // clicked is sent for the user's clicks but not for setChecked, so the Push in here cannot start
  // the handler again and no guard flag is needed.
  connect(m_cbxProduceDeviceProgData, &QCheckBox::clicked, this, [this] {
    // Takes in the other controls first, because Push rewrites them from m_state and would drop a
    // signature typed since the last one.
    m_state = State();
    SignatureRule(m_state);
    Push();
  });
  connect(ok, &QPushButton::clicked, this, &QRVW02F::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [] { ShowHelpTopic(HELP_IMPLEMENTATION_OPTIONS); });

  m_state = LoadEPLDDialog();
  Push();
  CenterForm(this);
}

void QRVW02F::Push() {
  Show(m_cbxProduceDeviceProgData, m_state.cbxProduceDeviceProgData);
  Show(m_cbxProducePinFreezeFile, m_state.cbxProducePinFreezeFile);
  Show(m_cbxProduceStaticTimRep, m_state.cbxProduceStaticTimRep);
  Show(m_cbxDriveUnusedIO, m_state.cbxDriveUnusedIO);
  Show(m_cbxIgnorePinAss, m_state.cbxIgnorePinAss);
  // Neither pin choice may be selected: an exclusive group cannot show that.
  m_pinGroup->setExclusive(false);
  Show(m_obtFreezePins, m_state.obtFreezePins);
  Show(m_obtIgnorePinAss, m_state.obtIgnorePinAss);
  m_pinGroup->setExclusive(true);
  // The check box covers the option button while it is shown.
  m_obtIgnorePinAss->setVisible(!m_state.cbxIgnorePinAss.visible);
  m_txtSignature->setText(ToDisplay(m_state.txtSignature.text));
  m_txtSignature->setEnabled(m_state.txtSignature.enabled);
  m_lblSignature->setEnabled(m_state.lblSignature.enabled);
}

// Starts from m_state to keep the enabled and visible flags, which are not read from the widgets.
// Both ignore controls are read, even the hidden one; AcceptEPLDOptions picks the one that counts.
EpldDialogState QRVW02F::State() const {
  EpldDialogState state = m_state;
  state.cbxProduceDeviceProgData.value = Value(m_cbxProduceDeviceProgData);
  state.cbxProducePinFreezeFile.value = Value(m_cbxProducePinFreezeFile);
  state.cbxProduceStaticTimRep.value = Value(m_cbxProduceStaticTimRep);
  state.cbxDriveUnusedIO.value = Value(m_cbxDriveUnusedIO);
  state.cbxIgnorePinAss.value = Value(m_cbxIgnorePinAss);
  state.obtFreezePins.value = Value(m_obtFreezePins);
  state.obtIgnorePinAss.value = Value(m_obtIgnorePinAss);
  state.txtSignature.text =
      FromDisplay(m_txtSignature->text(), m_state.txtSignature.text);
  return state;
}

void QRVW02F::Ok() {
  // Read straight from the widgets, so values changed since the last Push are included. Cancel
  // does not come through here and leaves the record as it was.
  AcceptEPLDOptions(State());
  accept();
}

} // namespace kelt
