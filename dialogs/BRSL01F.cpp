/*
 * Shows a BrowseDialog record in a Qt dialog and passes what the user does to the BRSL01F
 * routines, which work on that record. Data goes round in one loop: a handler takes the bytes
 * stored with the chosen item or typed in a box, calls a routine with the record, and ShowRecord
 * then redraws the controls from it. The record belongs to the caller, so its state survives the
 * form. InstallBrowseDialog registers the function that puts the form on screen.
 */
#include "BRSL01F.h"

#include "core/Help.h"
#include "platform/DisplayText.h"
#include "ui/WidgetHelpers.h"
#include "ui/WindowUtilities.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kelt {
// Builds and wires the controls first and loads the record last, because ShowRecord writes to the
// controls without checking that they exist.
BRSL01F::BRSL01F(BrowseDialog& record, QWidget* parent)
    : QDialog(parent), m_record(record) {
  setObjectName(QStringLiteral("BRSL01F"));

  m_lblDrive = Named(new QLabel(QStringLiteral("Drives:"), this), "lblDrive");
  m_searchDrive = Named(new QComboBox(this), "searchDrive");
  m_lblDir = Named(new QLabel(QStringLiteral("Directories:"), this), "lblDir");
  m_searchDir = Named(new QListWidget(this), "searchDir");
  m_txtDirName = Named(new QLabel(this), "txtDirName");
  m_lblFileName =
      Named(new QLabel(QStringLiteral("File Name:"), this), "lblFileName");
  m_txtFileSelected = Named(new QLineEdit(this), "txtFileSelected");
  m_fillFiles = Named(new QListWidget(this), "fillFiles");
  m_lblFilesOfType = Named(new QLabel(QStringLiteral("Files of Type:"), this),
                           "lblFilesOfType");
  m_txtFilesOfType = Named(new QLineEdit(this), "txtFilesOfType");
  m_cmdOK = Named(new QPushButton(QStringLiteral("&OK"), this), "cmdOK");
  m_cmdCancel =
      Named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
  m_cmdHelp = Named(new QPushButton(QStringLiteral("&Help"), this), "cmdHelp");

  m_lblDrive->setBuddy(m_searchDrive);
  m_lblDir->setBuddy(m_searchDir);
  m_lblFileName->setBuddy(m_txtFileSelected);
  m_lblFilesOfType->setBuddy(m_txtFilesOfType);
  for (QLabel* label : {m_lblDrive, m_lblDir, m_lblFileName, m_lblFilesOfType})
    SetAccessibleCaption(label, label->text());
  SetAccessibleCaption(m_searchDrive, m_lblDrive->text());
  SetAccessibleCaption(m_searchDir, m_lblDir->text());
  SetAccessibleCaption(m_txtFileSelected, m_lblFileName->text());
  SetAccessibleCaption(m_fillFiles, QStringLiteral("Files"));
  SetAccessibleCaption(m_txtFilesOfType, m_lblFilesOfType->text());
  // The directory label's accessible name is the path it shows.
  m_txtDirName->setAccessibleDescription(QStringLiteral("Directory"));
  for (QPushButton* button : {m_cmdOK, m_cmdCancel, m_cmdHelp}) {
    SetAccessibleCaption(button, button->text());
    // Enter presses OK wherever the focus is, never the focused button;
    // the file-name box keeps Enter for itself (it sets the pattern).
    button->setAutoDefault(false);
  }
  m_cmdOK->setDefault(true);

  auto* grid = new QGridLayout;
  grid->addWidget(m_lblFileName, 0, 0);
  grid->addWidget(m_txtFileSelected, 1, 0);
  grid->addWidget(m_fillFiles, 2, 0);
  grid->addWidget(m_lblFilesOfType, 3, 0);
  grid->addWidget(m_txtFilesOfType, 4, 0);
  grid->addWidget(m_lblDir, 0, 1);
  grid->addWidget(m_txtDirName, 1, 1);
  grid->addWidget(m_searchDir, 2, 1);
  grid->addWidget(m_lblDrive, 3, 1);
  grid->addWidget(m_searchDrive, 4, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(m_cmdOK);
  buttons->addWidget(m_cmdCancel);
  buttons->addWidget(m_cmdHelp);
  buttons->addStretch();
  auto* outer = new QHBoxLayout(this);
  outer->addLayout(grid, 1);
  outer->addLayout(buttons);

  // Tab follows the two columns as they are shown, then the buttons.
  QWidget* previous = m_txtFileSelected;
  for (QWidget* next : std::initializer_list<QWidget*>{
           m_fillFiles, m_txtFilesOfType, m_searchDir, m_searchDrive, m_cmdOK,
           m_cmdCancel, m_cmdHelp}) {
    setTabOrder(previous, next);
    previous = next;
  }

  new EnterKeyFilter(m_searchDir, [this] {
    OnDirectoryActivated(m_searchDir->currentItem());
  });
  new EnterKeyFilter(m_fillFiles,
                     [this] { OnFileActivated(m_fillFiles->currentItem()); });

  InstallUpperCase(m_txtFileSelected);
  InstallUpperCase(m_txtFilesOfType);
  // The name reaches the record through textEdited while the user types, so the routine finds it
  // there when Enter comes.
  new EnterKeyFilter(m_txtFileSelected, [this] {
    BRSL01FtxtFileSelectedEnter(m_record);
    ShowRecord();
  });

  connect(m_txtFileSelected, &QLineEdit::textEdited, this,
          [this](const QString& text) {
            m_record.fileSelected = FromDisplay(text);
          });
  // Unlike textEdited, textChanged also fires when ShowRecord sets the text. The m_updating test
  // stops that from calling the routine and redrawing from inside a redraw.
  connect(m_txtFilesOfType, &QLineEdit::textChanged, this,
          [this](const QString& text) {
            if (m_updating)
              return;
            BRSL01FtxtFilesOfTypeChange(
                m_record, FromDisplay(text, m_record.filesOfType));
            ShowRecord();
          });
  // The activated signal comes only from a choice by the user, so refilling the combo box in
  // ShowRecord does not lead back to OnDriveChosen.
  connect(m_searchDrive, &QComboBox::activated, this, &BRSL01F::OnDriveChosen);
  connect(m_searchDir, &QListWidget::itemActivated, this,
          &BRSL01F::OnDirectoryActivated);
  connect(m_fillFiles, &QListWidget::itemClicked, this,
          &BRSL01F::OnFileClicked);
  connect(m_fillFiles, &QListWidget::itemActivated, this,
          &BRSL01F::OnFileActivated);
  connect(m_cmdOK, &QPushButton::clicked, this, &BRSL01F::OnOK);
  connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_cmdHelp, &QPushButton::clicked, this, [this] {
    const int context = BrowseHelpContext();
    ShowHelpTopic(context != 0 ? context
                               : BrowseModeHelpContext(m_record.mode));
  });

  BRSL01FFormLoad(m_record);
  ShowRecord();
}

void BRSL01F::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog hidden and shown again gets another show event; the flag keeps it where the user
  // moved it.
  if (!m_centred) {
    m_centred = true;
    CenterForm(this);
  }
}

void BRSL01F::ShowRecord() {
  // Held to the end of the redraw. A return added in between must clear it, or typing in the
  // file-type box would be ignored from then on.
  m_updating = true;
  setWindowTitle(ToDisplay(m_record.caption));

  m_searchDrive->clear();
  for (const std::string& drive : m_record.drives)
    m_searchDrive->addItem(ToDisplay(drive), QByteArray::fromStdString(drive));
  m_searchDrive->setCurrentText(ToDisplay(m_record.drive));

  m_searchDir->clear();
  // The last open entry wins: with rows 0 to 2 open and rows 3 and 4 closed, row 2 becomes
  // current. With none open, -1 leaves the list without a current row.
  int currentRow = -1;
  for (const DirectoryListEntry& entry : m_record.directories) {
    // Two spaces for each level: depth 3 gives six.
    const QString indent(entry.depth * 2, QLatin1Char(' '));
    auto* item = new QListWidgetItem(
        style()->standardIcon(entry.open ? QStyle::SP_DirOpenIcon
                                         : QStyle::SP_DirClosedIcon),
        indent + ToDisplay(entry.label), m_searchDir);
    item->setData(Qt::UserRole, QByteArray::fromStdString(entry.path));
    if (entry.open)
      currentRow = m_searchDir->count() - 1;
  }
  m_searchDir->setCurrentRow(currentRow);
  m_txtDirName->setText(ToDisplay(m_record.dirName));

  m_fillFiles->clear();
  for (const std::string& file : m_record.files) {
    // The item keeps the name's bytes: its text is only how they look.
    auto* item = new QListWidgetItem(ToDisplay(file), m_fillFiles);
    item->setData(Qt::UserRole, QByteArray::fromStdString(file));
  }

  // Writes only when the box stands for other bytes than the record holds: setText moves the
  // cursor to the end, which would disturb someone typing in the middle.
  if (FromDisplay(m_txtFileSelected->text(), m_record.fileSelected) !=
      m_record.fileSelected)
    m_txtFileSelected->setText(ToDisplay(m_record.fileSelected));
  if (FromDisplay(m_txtFilesOfType->text(), m_record.filesOfType) !=
      m_record.filesOfType)
    m_txtFilesOfType->setText(ToDisplay(m_record.filesOfType));
  m_updating = false;
}

void BRSL01F::OnDriveChosen(int index) {
  if (index < 0)
    return;
  BRSL01FsearchDriveChange(
      m_record, m_searchDrive->itemData(index).toByteArray().toStdString());
  ShowRecord();
}

void BRSL01F::OnDirectoryActivated(QListWidgetItem* item) {
  if (item == nullptr)
    return;
  // The path is copied out of the item before ShowRecord clears the list, which deletes the item;
  // do not use item after the redraw.
  BRSL01FsearchDirChange(m_record,
                         item->data(Qt::UserRole).toByteArray().toStdString());
  ShowRecord();
}

void BRSL01F::OnFileClicked(QListWidgetItem* item) {
  if (item == nullptr)
    return;
  BRSL01FfillFilesClick(m_record,
                        item->data(Qt::UserRole).toByteArray().toStdString());
  ShowRecord();
}

// The order matters: OnFileClicked redraws the name box from the record, and OnOK reads that box.
// With no item the first call does nothing and OK acts on the name already in the box.
void BRSL01F::OnFileActivated(QListWidgetItem* item) {
  OnFileClicked(item);
  OnOK();
}

// Takes the box as it stands, then closes only if BRSL01FcmdOK returns true; otherwise the dialog
// stays open.
void BRSL01F::OnOK() {
  m_record.fileSelected =
      FromDisplay(m_txtFileSelected->text(), m_record.fileSelected);
  if (BRSL01FcmdOK(m_record))
    accept();
}

void InstallBrowseDialog() {
  // The result of ShowDialog is not passed on, so the caller learns the outcome from the record
  // alone. The form lives on the stack and is gone when the runner returns.
  SetBrowseDialogRunner([](BrowseDialog& record) {
    // Over the dialog that asks for it.
    QWidget* parent = DialogOwner(QApplication::activeWindow());
    BRSL01F form(record, parent);
    ShowDialog(parent, &form);
  });
}

} // namespace kelt
