// The part selection dialog's widgets.
#include "FSIM02F.h"

#include "core/Help.h"
#include "platform/DisplayText.h"
#include "ui/WindowUtilities.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace kelt {
namespace {

// A part list can hold hundreds of thousands of entries: the lists keep
// their texts in a string model that is replaced in one step, size
// themselves by a fixed number of characters instead of measuring every
// entry, and give every entry of the drop-down the same height.
QComboBox* MakeList(QWidget* parent, const char* name, const char* caption) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->setAccessibleName(caption);
  list->setModel(new QStringListModel(list));
  list->setMinimumContentsLength(12);
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (auto* view = qobject_cast<QListView*>(list->view()))
    view->setUniformItemSizes(true);
  return list;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption,
                        const char* accessible) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAccessibleName(accessible);
  return button;
}

void Fill(QComboBox* box, const ListBox& list) {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(list.items.size()));
  for (const std::string& item : list.items)
    texts.append(ToDisplay(item));
  static_cast<QStringListModel*>(box->model())->setStringList(texts);
  box->setCurrentIndex(list.selected);
}

} // namespace

FSIM02F::FSIM02F(QWidget* parent) : QDialog(parent) {
  setObjectName("FSIM02F");
  setWindowTitle("Package Selection");
  setModal(true);

  m_cmbPart = MakeList(this, "cmbPart", "Part");
  m_cmbPackage = MakeList(this, "cmbPackage", "Package");
  m_cmbSpeed = MakeList(this, "cmbSpeed", "Speed");
  auto* form = new QFormLayout;
  const std::pair<const char*, QComboBox*> rows[] = {
      {"Part", m_cmbPart}, {"Package", m_cmbPackage}, {"Speed", m_cmbSpeed}};
  for (const auto& [caption, list] : rows) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(QString("lbl") + caption);
    label->setBuddy(list);
    form->addRow(label, list);
  }

  auto* ok = MakeButton(this, "cmdOK", "&OK", "OK");
  ok->setDefault(true);
  auto* cancel = MakeButton(this, "cmdCancel", "&Cancel", "Cancel");
  auto* help = MakeButton(this, "cmdHelp", "&Help", "Help");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  connect(m_cmbPart, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_pushing) {
      return;
    }
    m_state.cmbPart.selected = index;
    PartSelectionPartChanged(m_state);
    Push(Lists::PackagesAndSpeeds);
  });
  connect(m_cmbPackage, &QComboBox::currentIndexChanged, this,
          [this](int index) {
            if (m_pushing) {
              return;
            }
            m_state.cmbPackage.selected = index;
            PartSelectionPackageChanged(m_state);
            Push(Lists::Speeds);
          });
  connect(m_cmbSpeed, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!m_pushing) {
      m_state.cmbSpeed.selected = index;
    }
  });
  connect(ok, &QPushButton::clicked, this, &FSIM02F::Accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [] { ShowHelpTopic(HELP_PACKAGE_SELECTION); });

  LoadPartSelection(m_state);
  Push(Lists::All);
  CenterForm(this);
}

void FSIM02F::Push(Lists lists) {
  m_pushing = true;
  // A new part or package leaves the lists above it as they are; refilling
  // the part list on every choice would cost as much as opening the dialog.
  if (lists == Lists::All)
    Fill(m_cmbPart, m_state.cmbPart);
  if (lists != Lists::Speeds)
    Fill(m_cmbPackage, m_state.cmbPackage);
  Fill(m_cmbSpeed, m_state.cmbSpeed);
  m_pushing = false;
}

void FSIM02F::Accept() {
  AcceptPartSelection(m_state);
  accept();
}

} // namespace kelt
