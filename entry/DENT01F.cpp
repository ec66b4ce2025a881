/*
 * Runs the design-entry dialog on a DesignEntryDialog record that the form itself owns. Building
 * the form creates and wires the controls, runs DENT01FFormLoad on the record and shows the
 * result. After that, typing and the check box write straight into the record, while type, file,
 * family and project-manager events call a DENT01F routine and then ShowRecord, which redraws the
 * controls from the record. OK closes the dialog only when DENT01FcmdOK returns true; Cancel,
 * Escape and the close box share one path that calls DENT01FcmdCancel first.
 */
#include "DENT01F.h"

#include "platform/DisplayText.h"
#include "ui/WidgetHelpers.h"
#include "ui/WindowUtilities.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kelt {
namespace {

// "Start Scriba" and its kin, with Alt+R as the shortcut: S, D and A belong
// to the design types.
QString WithMnemonic(const std::string& caption) {
  QString text = ToDisplay(caption);
  // Position 3 lies just before the "r": "Start Scriba" becomes "Sta&rt Scriba". A caption that
  // begins otherwise gets no shortcut.
  if (text.startsWith(QLatin1String("Start")))
    text.insert(3, QLatin1Char('&'));
  return text;
}

} // namespace

DENT01F::DENT01F(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DENT01F"));
  setWindowTitle(QString::fromLatin1(kDesignEntryTitle));

  m_cmbFileList = Named(new QListWidget(this), "cmbFileList");
  m_lblFile =
      Named(new QLabel(QStringLiteral("Design &Name:"), this), "lblFile");
  m_txtDesignSelected = Named(new QLineEdit(this), "txtDesignSelected");
  m_lblFilter = Named(new QLabel(QStringLiteral("List Files of &Type:"), this),
                      "lblFilter");
  m_txtFilter = Named(new QLineEdit(this), "txtFilter");
  m_fraType =
      Named(new QGroupBox(QStringLiteral("Design Type"), this), "fraType");
  // The group box as common parent makes the three radio buttons exclude one another.
  m_optSchematic =
      Named(new QRadioButton(QStringLiteral("&Schematic"), m_fraType),
            "optSchematic");
  m_optVHDL =
      Named(new QRadioButton(QStringLiteral("VH&DL"), m_fraType), "optVHDL");
  m_OptABEL =
      Named(new QRadioButton(QStringLiteral("&Abelix"), m_fraType), "OptABEL");
  m_cbxStartCapOrNote = Named(new QCheckBox(this), "cbxStartCapOrNote");
  m_lblProject = Named(new QLabel(this), "lblProject");
  m_lblFamily = Named(new QLabel(this), "lblFamily");
  m_cmdSelectFamily =
      Named(new QPushButton(QStringLiteral("Select &Family..."), this),
            "cmdSelectFamily");
  m_cmdLibraryListEditor =
      Named(new QPushButton(QStringLiteral("&Library List Editor..."), this),
            "cmdLibraryListEditor");
  m_cmdCompile = Named(new QPushButton(QStringLiteral("Compile &VHDL"), this),
                       "cmdCompile");
  m_cmdProjMgr =
      Named(new QPushButton(QStringLiteral("&Project Manager..."), this),
            "cmdProjMgr");
  m_cmdOK = Named(new QPushButton(QStringLiteral("&OK"), this), "cmdOK");
  m_cmdCancel =
      Named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
  m_cmdHelp = Named(new QPushButton(QStringLiteral("&Help"), this), "cmdHelp");

  m_lblFile->setBuddy(m_txtDesignSelected);
  m_lblFilter->setBuddy(m_txtFilter);
  SetAccessibleCaption(m_lblFile, m_lblFile->text());
  SetAccessibleCaption(m_lblFilter, m_lblFilter->text());
  SetAccessibleCaption(m_txtDesignSelected, m_lblFile->text());
  SetAccessibleCaption(m_txtFilter, m_lblFilter->text());
  SetAccessibleCaption(m_cmbFileList, QStringLiteral("Design Files"));
  SetAccessibleCaption(m_fraType, m_fraType->title());
  for (QRadioButton* option : {m_optSchematic, m_optVHDL, m_OptABEL})
    SetAccessibleCaption(option, option->text());
  for (QPushButton* button :
       {m_cmdSelectFamily, m_cmdLibraryListEditor, m_cmdCompile, m_cmdProjMgr,
        m_cmdOK, m_cmdCancel, m_cmdHelp}) {
    SetAccessibleCaption(button, button->text());
    // Enter presses OK wherever the focus is, never the focused button;
    // the filter box keeps Enter for itself (it refreshes the list).
    button->setAutoDefault(false);
  }
  m_cmdOK->setDefault(true);

  auto* typeLayout = new QVBoxLayout(m_fraType);
  typeLayout->addWidget(m_optSchematic);
  typeLayout->addWidget(m_optVHDL);
  typeLayout->addWidget(m_OptABEL);

  auto* left = new QVBoxLayout;
  left->addWidget(m_lblFile);
  left->addWidget(m_txtDesignSelected);
  left->addWidget(m_cmbFileList, 1);
  left->addWidget(m_lblFilter);
  left->addWidget(m_txtFilter);
  auto* middle = new QVBoxLayout;
  middle->addWidget(m_fraType);
  middle->addWidget(m_cbxStartCapOrNote);
  middle->addStretch();
  auto* right = new QVBoxLayout;
  // This is the order on screen, not of creation; the tab chain below repeats it, so change both
  // together.
  for (QPushButton* button :
       {m_cmdOK, m_cmdCancel, m_cmdHelp, m_cmdSelectFamily, m_cmdProjMgr,
        m_cmdLibraryListEditor, m_cmdCompile})
    right->addWidget(button);
  right->addStretch();
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(middle);
  columns->addLayout(right);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(columns, 1);
  outer->addWidget(m_lblProject);
  outer->addWidget(m_lblFamily);

  // Tab follows the columns as they are shown, top to bottom in each.
  QWidget* previous = m_txtDesignSelected;
  for (QWidget* next : std::initializer_list<QWidget*>{
           m_cmbFileList, m_txtFilter, m_optSchematic, m_optVHDL, m_OptABEL,
           m_cbxStartCapOrNote, m_cmdOK, m_cmdCancel, m_cmdHelp,
           m_cmdSelectFamily, m_cmdProjMgr, m_cmdLibraryListEditor,
           m_cmdCompile}) {
    setTabOrder(previous, next);
    previous = next;
  }

  new EnterKeyFilter(m_cmbFileList,
                     [this] { OnFileActivated(m_cmbFileList->currentItem()); });

  InstallUpperCase(m_txtDesignSelected);
  InstallUpperCase(m_txtFilter);
  // Typing only stores the filter in the record; DENT01FtxtFilterEnter and the redraw wait for
  // Enter.
  new EnterKeyFilter(m_txtFilter, [this] {
    DENT01FtxtFilterEnter(m_record);
    ShowRecord();
  });

  // textEdited stays silent when the program calls setText, so ShowRecord can fill the boxes
  // without these handlers writing back to the record.
  connect(m_txtDesignSelected, &QLineEdit::textEdited, this,
          [this](const QString& text) {
            m_record.designSelected = FromDisplay(text);
          });
  connect(m_txtFilter, &QLineEdit::textEdited, this,
          [this](const QString& text) { m_record.filter = FromDisplay(text); });
  connect(m_cbxStartCapOrNote, &QCheckBox::toggled, this,
          [this](bool on) { m_record.startTool = on ? 1 : 0; });
  // The clicked signal, unlike toggled, does not come from setChecked, so ShowRecord can set the
  // options without calling OnTypeClicked.
  connect(m_optSchematic, &QRadioButton::clicked, this,
          [this] { OnTypeClicked(DESIGN_TYPE_SCHEMATIC); });
  connect(m_optVHDL, &QRadioButton::clicked, this,
          [this] { OnTypeClicked(DESIGN_TYPE_VHDL); });
  connect(m_OptABEL, &QRadioButton::clicked, this,
          [this] { OnTypeClicked(DESIGN_TYPE_ABEL); });
  connect(m_cmbFileList, &QListWidget::itemClicked, this,
          &DENT01F::OnFileClicked);
  connect(m_cmbFileList, &QListWidget::itemActivated, this,
          &DENT01F::OnFileActivated);
  connect(m_cmdOK, &QPushButton::clicked, this, &DENT01F::OnOK);
  connect(m_cmdCancel, &QPushButton::clicked, this, &DENT01F::OnCancel);
  connect(m_cmdHelp, &QPushButton::clicked, this, [] { DENT01FcmdHelp(); });
  // The routine is given the record and not the controls, so the redraw has to follow it.
  connect(m_cmdSelectFamily, &QPushButton::clicked, this, [this] {
    DENT01FcmdSelectFamily(m_record);
    ShowRecord();
  });
  connect(m_cmdProjMgr, &QPushButton::clicked, this, [this] {
    DENT01FcmdProjMgr(m_record);
    ShowRecord();
  });
  connect(m_cmdLibraryListEditor, &QPushButton::clicked, this,
          [] { DENT01FcmdLibraryListEditor(); });

  // ShowRecord writes to the controls without testing for null, so loading waits until they are
  // built.
  DENT01FFormLoad(m_record);
  ShowRecord();
}

void DENT01F::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!m_centred) {
    m_centred = true;
    CenterForm(this);
  }
}

void DENT01F::ShowRecord() {
  // setChecked would fire toggled, whose handler writes 1 or 0 to startTool: with startTool at 2
  // and the box ticked, unticking it here would turn the 2 into 0.
  const QSignalBlocker blockCheck(m_cbxStartCapOrNote);
  // The names are compared with case, hence the capital in "OptABEL". Qt refuses to uncheck the
  // checked button of an exclusive group, so the old choice goes out only when the new one is
  // checked.
  m_optSchematic->setChecked(m_record.selectedOption == "optSchematic");
  m_optVHDL->setChecked(m_record.selectedOption == "optVHDL");
  m_OptABEL->setChecked(m_record.selectedOption == "OptABEL");
  // Setting the text replaces the shortcut too, so it is put in anew at each redraw; the
  // accessible name is given the caption without the added "&".
  m_cbxStartCapOrNote->setText(WithMnemonic(m_record.checkBoxCaption));
  SetAccessibleCaption(m_cbxStartCapOrNote,
                       ToDisplay(m_record.checkBoxCaption));
  m_cbxStartCapOrNote->setChecked(m_record.startTool == 1);

  m_cmbFileList->clear();
  for (const std::string& file : m_record.files) {
    // The item keeps the name's bytes: its text is only how they look.
    auto* item = new QListWidgetItem(ToDisplay(file), m_cmbFileList);
    item->setData(Qt::UserRole, QByteArray::fromStdString(file));
  }
  // A box that already stands for the record's bytes is left alone, since setText would throw the
  // cursor to the end and drop the selection.
  if (FromDisplay(m_txtDesignSelected->text(), m_record.designSelected) !=
      m_record.designSelected)
    m_txtDesignSelected->setText(ToDisplay(m_record.designSelected));
  if (FromDisplay(m_txtFilter->text(), m_record.filter) != m_record.filter)
    m_txtFilter->setText(ToDisplay(m_record.filter));

  // Value labels have no accessible name of their own: a screen reader
  // reads their text as shown, an "&" in a path included.
  m_lblProject->setText(ToDisplay(m_record.projectLabel));
  m_lblFamily->setText(ToDisplay(m_record.familyLabel));
  m_cmdCompile->setVisible(m_record.compileVisible);
}

// The redraw follows selectedOption, not the button clicked: if DENT01FoptClick leaves another
// option there, the screen goes back to that one.
void DENT01F::OnTypeClicked(const char* type) {
  DENT01FoptClick(m_record, type);
  ShowRecord();
}

void DENT01F::OnFileClicked(QListWidgetItem* item) {
  if (item == nullptr)
    return;
  // The name is copied into a string before ShowRecord clears the list and deletes the item, so
  // item must not be used after the redraw.
  DENT01FcmbFileListClick(m_record,
                          item->data(Qt::UserRole).toByteArray().toStdString());
  ShowRecord();
}

// The click part must come first: it redraws the name box, from which OnOK takes the design.
// Without an item only OK runs, on the name already in the box.
void DENT01F::OnFileActivated(QListWidgetItem* item) {
  OnFileClicked(item);
  OnOK();
}

void DENT01F::OnOK() {
  // Reads the box once more, so the routine gets what is on screen even if no textEdited came for
  // it.
  m_record.designSelected =
      FromDisplay(m_txtDesignSelected->text(), m_record.designSelected);
  if (DENT01FcmdOK(m_record))
    accept();
}

// Calls the base version by name: plain reject() is overridden below and would come back here
// without end.
void DENT01F::OnCancel() {
  DENT01FcmdCancel(m_record);
  QDialog::reject();
}

void DENT01F::reject() {
  // Escape and the close box count as Cancel.
  OnCancel();
}

} // namespace kelt
