// The Select Family window.
#include "FAML01F.h"

#include "core/Help.h"
#include "entry/DeviceData.h"
#include "ui/WindowUtilities.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kelt {

// The buttons only end the dialog with accepted or rejected. Nothing is stored here: the caller
// fills the form through Load before showing it and reads State afterwards.
FAML01F::FAML01F(QWidget* parent) : QDialog(parent) {
  setObjectName("FAML01F");
  setWindowTitle("Select Family");

  auto* label = new QLabel("Please select a family:", this);
  label->setObjectName("Mh3dLabel1");

  auto* frame = new QGridLayout;
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (int i = 0; i < kFamilyCount; ++i) {
    auto* option = new QRadioButton(kFamilyNames[i], this);
    // A control array: every element carries the array's name and its index.
    option->setObjectName(QString("ObtFamily_%1").arg(i));
    option->setProperty("index", i);
    option->setAccessibleName(kFamilyNames[i]);
    // The group id, the "index" property and the slot in m_options are all the position in
    // kFamilyNames, so reordering that table moves all three together.
    group->addButton(option, i);
    // Four options to a row: index 3 lands in row 0, column 3 and index 5 in row 1, column 1.
    frame->addWidget(option, i / 4, i % 4);
    m_options.at(static_cast<std::size_t>(i)) = option;
  }
  // Same default as FamilyDialogState::selected. It stands when Load gets an index out of range.
  m_options[3]->setChecked(true);
  m_options[3]->setFocus();

  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("cmdOK");
  ok->setAccessibleName("OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("cmdCancel");
  cancel->setAccessibleName("Cancel");
  auto* help = new QPushButton("&Help", this);
  help->setObjectName("cmdHelp");
  help->setAccessibleName("Help");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addLayout(frame);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [] { OpenHelp(HELP_CONTEXT, HELP_SELECT_FAMILY); });
}

void FAML01F::Load(const FamilyDialogState& state) {
  // Index 6 is QF1810, the last entry of kFamilyNames.
  m_options[6]->setEnabled(state.epldEnabled);
  if (state.selected >= 0 && state.selected < kFamilyCount)
    m_options.at(static_cast<std::size_t>(state.selected))->setChecked(true);
  // The focus starts on the family that is selected, not on the first.
  for (QRadioButton* option : m_options)
    if (option->isChecked())
      option->setFocus();
}

// If no option is checked, selected keeps the struct's default of 3.
FamilyDialogState FAML01F::State() const {
  FamilyDialogState state;
  state.epldEnabled = m_options[6]->isEnabled();
  for (int i = 0; i < kFamilyCount; ++i) {
    if (m_options.at(static_cast<std::size_t>(i))->isChecked()) {
      state.selected = i;
      break;
    }
  }
  return state;
}

void InstallFamilyDialog(QWidget* parent) {
  // The runner is kept beyond this call, so it holds a QPointer, which turns null if the parent
  // widget is destroyed first.
  QPointer<QWidget> owner(parent);
  SetFamilyDialogRunner([owner](FamilyDialogState& state) {
    // Asked from Design Entry, the family dialog opens over that dialog.
    QWidget* over = DialogOwner(owner.data());
    FAML01F dialog(over);
    dialog.Load(state);
    CenterForm(&dialog);
    if (ShowDialog(over, &dialog) != QDialog::Accepted)
      return false;
    // Copied back only after OK, so a cancel leaves the caller's state as it was.
    state = dialog.State();
    return true;
  });
}

} // namespace kelt
