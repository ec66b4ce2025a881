// The download dialog's widgets.
#include "DWN02F.h"

#include "implement/DWN01F.h"

#include "core/Help.h"
#include "platform/DisplayText.h"
#include "ui/WindowUtilities.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace kelt {
namespace {

QComboBox* EditableCombo(QWidget* parent, const char* name,
                         const EditableList& list) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumContentsLength(16);
  // Each item keeps the bytes it was read as, so a listed file name reaches
  // the command line as it is on disk.
  for (const std::string& item : list.items)
    box->addItem(ToDisplay(item), QByteArray::fromStdString(item));
  box->setEditText(ToDisplay(list.text));
  return box;
}

// The bytes of a combo box's text: a listed item's own bytes, the bytes it
// was set from while it still shows them, otherwise the text as typed.
std::string ComboBytes(const QComboBox* box, const std::string& shown) {
  const QString text = box->currentText();
  const int index = box->findText(text, Qt::MatchExactly);
  if (index >= 0)
    return box->itemData(index).toByteArray().toStdString();
  return FromDisplay(text, shown);
}

// The picture window over the dialog while the cable program runs.
class PictureWindow final : public DownloadPicture {
public:
  explicit PictureWindow(QWidget* parent) : m_parent(parent) {}
  void Show() override {
    m_window = std::make_unique<DWN01F>(m_parent);
    m_window->show();
    CenterForm(m_window.get());
    m_window->raise();
  }
  void Hide() override { m_window.reset(); }

private:
  QWidget* m_parent;
  std::unique_ptr<DWN01F> m_window;
};

} // namespace

DWN02F::DWN02F(QWidget* parent) : QDialog(parent) {
  setObjectName("DWN02F");
  setWindowTitle("KCable");
  setModal(true);
  m_state = LoadDownloadDialog();

  m_cmbPort = EditableCombo(this, "cmbPort", m_state.cmbPort);
  m_cmbPort->setAccessibleName("Port Name:");
  m_cmbConfigFile = EditableCombo(this, "cmbConfigFile", m_state.cmbConfigFile);
  m_cmbConfigFile->setAccessibleName("Configuration File:");
  auto* lblPort = new QLabel("&Port Name:", this);
  lblPort->setObjectName("lblPort");
  lblPort->setBuddy(m_cmbPort);
  auto* lblConfigFile = new QLabel("&Configuration File:", this);
  lblConfigFile->setObjectName("lblConfigFile");
  lblConfigFile->setBuddy(m_cmbConfigFile);
  // On the form but not used.
  auto* fileList = new QListWidget(this);
  fileList->setObjectName("cmbFileList");
  fileList->hide();

  auto* form = new QFormLayout;
  form->addRow(lblPort, m_cmbPort);
  form->addRow(lblConfigFile, m_cmbConfigFile);
  auto* buttons = new QHBoxLayout;
  QPushButton* made[3] = {};
  const char* const names[3][3] = {{"cmdOK", "&OK", "OK"},
                                   {"cmdCancel", "&Cancel", "Cancel"},
                                   {"cmdHelp", "&Help", "Help"}};
  for (int i = 0; i < 3; ++i) {
    made[i] = new QPushButton(QString::fromLatin1(names[i][1]), this);
    made[i]->setObjectName(QString::fromLatin1(names[i][0]));
    made[i]->setAccessibleName(QString::fromLatin1(names[i][2]));
    buttons->addWidget(made[i]);
  }
  auto* ok = made[0];
  auto* cancel = made[1];
  auto* help = made[2];
  ok->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, &DWN02F::RunOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [] { ShowHelpTopic(HELP_DOWNLOAD); });
  CenterForm(this);
}

void DWN02F::Pull() {
  m_state.cmbPort.text = ComboBytes(m_cmbPort, m_state.cmbPort.text);
  m_state.cmbConfigFile.text =
      ComboBytes(m_cmbConfigFile, m_state.cmbConfigFile.text);
}

void DWN02F::RunOk() {
  Pull();
  PictureWindow picture(this);
  // A failed download is told on the message line; the dialog closes as
  // after any.
  (void)RunDownload(m_state, picture);
  accept();
}

} // namespace kelt
