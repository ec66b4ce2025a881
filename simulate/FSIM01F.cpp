// The simulation dialog's widgets.
#include "FSIM01F.h"

#include "platform/DisplayText.h"
#include "simulate/FSIM02F.h"
#include "simulate/SimulationOptions.h"

#include "core/Help.h"
#include "ui/WindowUtilities.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace kelt {
namespace {

// The accessible name: the caption without its mnemonic and padding.
QString AccessibleCaption(const std::string& caption) {
  return QString::fromStdString(caption).remove('&').trimmed();
}

int ToPixels(int twips, double twipsPerPixel) {
  // Rounds to the nearest pixel instead of cutting off: 1000 twips at 15 per pixel are 66.67, so
  // 67.
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}

// The parent owns the new widget and deletes it. Position, size, enabling and visibility are left
// to Push.
template <typename Widget>
Widget* Make(QWidget* parent, const char* name, const DialogControl& control) {
  auto* widget = new Widget(parent);
  widget->setObjectName(name);
  // A line edit's text is content, not a caption: Push fills it in, and the constructor gives it a
  // fixed accessible name.
  if constexpr (!std::is_same_v<Widget, QLineEdit>) {
    widget->setText(ToDisplay(control.text));
    widget->setAccessibleName(AccessibleCaption(control.text));
  }
  return widget;
}

} // namespace

// m_state holds the dialog's data and the widgets mirror it. Handlers that change it call Pull
// first, so the logic sees the user's input, and Push afterwards, so the widgets show the result.
FSIM01F::FSIM01F(QWidget* parent, bool timingMode)
    : QDialog(parent), m_state(NewSimulationDialog(timingMode)) {
  setObjectName("FSIM01F");
  setModal(true);
  // Has to be set before the first Push, which divides every measure by it.
  m_twipsPerPixel = DialogTwipsPerPixel(this);
  const SimulationDialogState& s = m_state;
  m_cbxCmdFile = Make<QCheckBox>(this, "cbxCmdFile", s.cbxCmdFile);
  m_txtCmdFile = Make<QLineEdit>(this, "txtCmdFile", s.txtCmdFile);
  m_txtCmdFile->setAccessibleName("Command File Name");
  InstallUpperCase(m_txtCmdFile);
  m_cmdCmdBrowse = Make<QPushButton>(this, "cmdCmdBrowse", s.cmdCmdBrowse);
  m_cbxDesign = Make<QCheckBox>(this, "cbxDesign", s.cbxDesign);
  m_cbxExecute = Make<QCheckBox>(this, "cbxExecute", s.cbxExecute);
  m_Mh3dExeNet = Make<QCheckBox>(this, "Mh3dExeNet", s.Mh3dExeNet);
  m_cmdOK = Make<QPushButton>(this, "cmdOK", s.cmdOK);
  m_cmdOK->setDefault(true);
  m_cmdCancel = Make<QPushButton>(this, "cmdCancel", s.cmdCancel);
  m_cmdHelp = Make<QPushButton>(this, "cmdHelp", s.cmdHelp);
  m_CmdSelectPart = Make<QPushButton>(this, "CmdSelectPart", s.CmdSelectPart);

  // The clicked signal comes from the user only. The setChecked call in Push does not emit it, so
  // Push cannot set off this handler again.
  connect(m_cbxCmdFile, &QCheckBox::clicked, this, [this] {
    Pull();
    ToggleCommandFile(m_state);
    Push();
  });
  connect(m_cmdCmdBrowse, &QPushButton::clicked, this, [this] {
    Pull();
    BrowseCommandFile(m_state, true);
    Push();
  });
  connect(m_CmdSelectPart, &QPushButton::clicked, this, [this] {
    Pull();
    SelectSimulationPart(*this);
    Push();
  });
  connect(m_cmdOK, &QPushButton::clicked, this, &FSIM01F::RunOk);
  connect(m_cmdCancel, &QPushButton::clicked, this, &FSIM01F::reject);
  connect(m_cmdHelp, &QPushButton::clicked, this,
          [this] { ShowHelpTopic(m_state.helpContext); });

  // The order counts: the setup completes the state, Push gives the window its size from it, and
  // only then can the form be centred.
  SetupSimulationDialog(m_state);
  Push();
  CenterForm(this);
}

void FSIM01F::ShowPartSelection() {
  // The dialog lives on the stack, so it is destroyed on return and its destructor takes it off
  // this parent's list of children.
  FSIM02F dialog(this);
  ShowDialog(this, &dialog);
}

// Qt also calls this for Escape and for closing the window, so those ways out cancel the
// simulation just as the Cancel button does.
void FSIM01F::reject() {
  CancelSimulationDialog();
  QDialog::reject();
}

void FSIM01F::RunOk() {
  Pull();
  const DialogOutcome outcome = RunSimulationSetup(m_state, *this);
  // Done for either outcome, so that a dialog that stays open shows what the setup changed.
  Push();
  if (outcome == DialogOutcome::Close) {
    // Closing can still mean Rejected when no simulation is ready. done() does not pass through
    // reject(), so CancelSimulationDialog is not called here.
    done(SimulationReady() ? QDialog::Accepted : QDialog::Rejected);
  }
}

// Takes over only what the user can change: the four check marks and the file name. Any new input
// widget needs a line here, or the next Push overwrites what was entered.
void FSIM01F::Pull() {
  m_state.cbxCmdFile.value = m_cbxCmdFile->isChecked() ? 1 : 0;
  m_state.txtCmdFile.text =
      FromDisplay(m_txtCmdFile->text(), m_state.txtCmdFile.text);
  m_state.cbxDesign.value = m_cbxDesign->isChecked() ? 1 : 0;
  m_state.cbxExecute.value = m_cbxExecute->isChecked() ? 1 : 0;
  m_state.Mh3dExeNet.value = m_Mh3dExeNet->isChecked() ? 1 : 0;
}

void FSIM01F::Place(QWidget* widget, const DialogControl& control) {
  const double tpp = m_twipsPerPixel;
  const int left = ToPixels(control.left, tpp);
  int width = ToPixels(control.width, tpp);
  // The design sizes assume a narrower system font than today's desktops
  // use: a caption that would be cut may take the room up to the dialog's
  // right edge.
  if (qobject_cast<QCheckBox*>(widget) != nullptr) {
    const int room = ToPixels(m_state.width, tpp) - left - 4;
    // With 400 pixels of dialog and left at 20, room is 376. A design width of 150 grows to a hint
    // of 180, while a hint of 500 stops at 376. The outer max keeps the box from getting narrower
    // than designed.
    width = std::max(width, std::min(widget->sizeHint().width(), room));
  }
  widget->setGeometry(left, ToPixels(control.top, tpp), width,
                      ToPixels(control.height, tpp));
  widget->setEnabled(control.enabled);
  widget->setVisible(control.visible);
}

// Captions are not carried over: Make sets them once, so a later change of a control's text in the
// state reaches the line edit only.
void FSIM01F::Push() {
  const SimulationDialogState& s = m_state;
  setWindowTitle(QString::fromStdString(s.caption));
  setFixedSize(ToPixels(s.width, m_twipsPerPixel),
               ToPixels(s.height, m_twipsPerPixel));
  const std::pair<QCheckBox*, const DialogControl*> boxes[] = {
      {m_cbxCmdFile, &s.cbxCmdFile},
      {m_cbxDesign, &s.cbxDesign},
      {m_cbxExecute, &s.cbxExecute},
      {m_Mh3dExeNet, &s.Mh3dExeNet}};
  for (const auto& [box, control] : boxes) {
    // Only the value 1 counts as checked; Pull writes just 1 or 0.
    box->setChecked(control->value == 1);
    Place(box, *control);
  }
  const QString text = ToDisplay(s.txtCmdFile.text);
  // Setting the same text again would still move the cursor to the end and drop the selection and
  // undo history.
  if (m_txtCmdFile->text() != text) {
    m_txtCmdFile->setText(text);
  }
  Place(m_txtCmdFile, s.txtCmdFile);
  const std::pair<QPushButton*, const DialogControl*> buttons[] = {
      {m_cmdCmdBrowse, &s.cmdCmdBrowse},
      {m_cmdOK, &s.cmdOK},
      {m_cmdCancel, &s.cmdCancel},
      {m_cmdHelp, &s.cmdHelp},
      {m_CmdSelectPart, &s.CmdSelectPart}};
  for (const auto& [button, control] : buttons) {
    Place(button, *control);
  }
}

} // namespace kelt
