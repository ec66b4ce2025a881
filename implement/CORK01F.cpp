// The implementation dialog's widgets.
#include "CORK01F.h"

#include "implement/ImplementationOptionsDialogs.h"
#include "implement/ImplementationRun.h"

#include "core/Help.h"
#include "platform/DisplayText.h"
#include "synth/SYNO01F.h"
#include "ui/WidgetHelpers.h"
#include "ui/WindowUtilities.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

namespace kelt {
namespace {

// Builds the dialog's widgets, keeps them in step with m_state and passes user events to the free
// functions that change that state. The constructor builds the widgets first, because Push writes
// into them, then loads the state and shows it. The list, Browse and rule-bound check box handlers
// share one path: Pull saves what was typed, a rule changes m_state, and Push shows the result. OK
// takes the same path around ConfirmImplementation and accepts the dialog only when the outcome is
// Close.
QGroupBox* Frame(QWidget* parent, const char* name, const char* caption) {
  return Named(new QGroupBox(QString::fromLatin1(caption), parent), name,
               caption);
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
  return Named(new QCheckBox(QString::fromLatin1(caption), parent), name,
               caption);
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  return Named(new QPushButton(QString::fromLatin1(caption), parent), name,
               caption);
}

// A drop-down list whose entries live in a plain string model: a part list
// of tens of thousands of entries is handed over whole, where the combo
// box's own model would make an item object for each. Its width is that of
// twelve characters, enough for every device name, so that laying the
// dialog out measures no entry.
QComboBox* List(QWidget* parent, const char* name, const char* caption) {
  auto* list = Named(new QComboBox(parent), name, caption);
  list->setMinimumContentsLength(12);
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The list is the model's parent, so both are destroyed together. Fill casts the box's model
  // back to QStringListModel, so a list made here must keep this model type.
  list->setModel(new QStringListModel(list));
  return list;
}

// Shows the list; the entries are replaced only when they changed, so a
// click elsewhere does not refill a large part list.
void Fill(QComboBox* box, const ListBox& list,
          std::vector<std::string>& shown) {
  // `shown` is the caller's copy of what the model holds, and the two must change together. If the
  // model were filled elsewhere, this comparison would miss it and leave old entries on screen.
  if (shown != list.items) {
    QStringList items;
    items.reserve(static_cast<qsizetype>(list.items.size()));
    for (const std::string& item : list.items)
      items.append(ToDisplay(item));
    static_cast<QStringListModel*>(box->model())->setStringList(items);
    shown = list.items;
  }
  // This runs even when the entries are unchanged, and after setStringList, because resetting the
  // model drops the current index. An index of -1 shows the box with nothing selected.
  box->setCurrentIndex(list.selected);
}

// Frames, labels and push buttons land here; check boxes and line edits pick the closer overloads
// below. Disabling a frame also greys its children in Qt, whatever their own flag says, and a
// child enabled meanwhile becomes usable once its frame is enabled again.
void Mirror(QWidget* widget, const CorvatControl& control) {
  widget->setEnabled(control.enabled);
}

void Mirror(QCheckBox* box, const CorvatControl& control) {
  box->setEnabled(control.enabled);
  // setChecked does not emit clicked, so showing the state here cannot start a click rule again.
  // Values other than 1 show as unticked.
  box->setChecked(control.value == 1);
}

void Mirror(QLineEdit* box, const CorvatControl& control) {
  box->setEnabled(control.enabled);
  // Setting the text moves the cursor to the end and drops the selection, so a box that already
  // shows the right text is left alone.
  if (box->text() != ToDisplay(control.text))
    box->setText(ToDisplay(control.text));
}

} // namespace

CORK01F::CORK01F(QWidget* parent) : QDialog(parent) {
  setObjectName("CORK01F");
  setModal(true);
  Build();
  m_state = LoadCorvatDialog();
  setWindowTitle(ToDisplay(m_state.caption));
  Push();
  CenterForm(this);
}

void CORK01F::Build() {
  m_fraDevice = Frame(this, "fraDevice", "Package Selection");
  auto* device = new QGridLayout(m_fraDevice);
  // Each row holds the addresses of two members, so that one loop can create and store all three
  // label and list pairs. A row of this table becomes a column of the grid: Speed, the third, gets
  // its label at (0, 2) and its list at (1, 2).
  const struct {
    const char* label;
    const char* list;
    const char* caption;
    QLabel** labelWidget;
    QComboBox** listWidget;
  } rows[] = {
      {"lblPart", "cmbPart", "&Part", &m_lblPart, &m_cmbPart},
      {"lblPackage", "cmbPackage", "Pac&kage", &m_lblPackage, &m_cmbPackage},
      {"lblSpeed", "cmbSpeed", "Sp&eed", &m_lblSpeed, &m_cmbSpeed}};
  int column = 0;
  for (const auto& row : rows) {
    *row.labelWidget =
        Named(new QLabel(QString::fromLatin1(row.caption), m_fraDevice),
              row.label, row.caption);
    *row.listWidget = List(m_fraDevice, row.list, row.caption);
    (*row.labelWidget)->setBuddy(*row.listWidget);
    device->addWidget(*row.labelWidget, 0, column);
    device->addWidget(*row.listWidget, 1, column);
    ++column;
  }

  m_Mh3dFrame1 = Frame(this, "Mh3dFrame1", "Control Files");
  auto* files = new QGridLayout(m_Mh3dFrame1);
  m_cbxGuideFile = Check(m_Mh3dFrame1, "cbxGuideFile", " Guide File");
  m_txtGuideFile =
      Named(new QLineEdit(m_Mh3dFrame1), "txtGuideFile", "Guide File");
  m_cmdGuideBrowse = Button(m_Mh3dFrame1, "cmdGuideBrowse", "Browse...");
  // Both Browse buttons show the same caption, so a screen reader needs separate names to tell
  // them apart.
  m_cmdGuideBrowse->setAccessibleName("Browse guide files");
  m_cbxConFile = Check(m_Mh3dFrame1, "cbxConFile", " Constraints File");
  m_txtConFile =
      Named(new QLineEdit(m_Mh3dFrame1), "txtConFile", "Constraints File");
  m_cmdConBrowse = Button(m_Mh3dFrame1, "cmdConBrowse", "Browse...");
  m_cmdConBrowse->setAccessibleName("Browse constraints files");
  files->addWidget(m_cbxGuideFile, 0, 0);
  files->addWidget(m_txtGuideFile, 0, 1);
  files->addWidget(m_cmdGuideBrowse, 0, 2);
  files->addWidget(m_cbxConFile, 1, 0);
  files->addWidget(m_txtConFile, 1, 1);
  files->addWidget(m_cmdConBrowse, 1, 2);
  InstallUpperCase(m_txtGuideFile);
  InstallUpperCase(m_txtConFile);

  m_Mh3dFrame2 = Frame(this, "Mh3dFrame2", "Optional Targets");
  m_cbxProduceConfig =
      Check(m_Mh3dFrame2, "cbxProduceConfig", " Produce Configuration Data");
  (new QVBoxLayout(m_Mh3dFrame2))->addWidget(m_cbxProduceConfig);

  m_fraOther = Frame(this, "fraOther", "Other Options");
  m_cbxRunSynthesisOnly =
      Check(m_fraOther, "cbxRunSynthesisOnly", "Run Synthesis Only");
  (new QVBoxLayout(m_fraOther))->addWidget(m_cbxRunSynthesisOnly);

  m_cmdImpOptions = Button(this, "cmdImpOptions", "&Implementation Options");
  m_cmdSynOptions = Button(this, "cmdSynOptions", "&Synthesis Options");
  m_cmdOK = Button(this, "cmdOK", "&OK");
  m_cmdOK->setDefault(true);
  m_cmdCancel = Button(this, "cmdCancel", "&Cancel");
  m_cmdHelp = Button(this, "cmdHelp", "&Help");

  auto* targets = new QHBoxLayout;
  targets->addWidget(m_Mh3dFrame2);
  targets->addWidget(m_fraOther);
  auto* options = new QHBoxLayout;
  options->addWidget(m_cmdImpOptions);
  options->addWidget(m_cmdSynOptions);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_cmdOK);
  buttons->addWidget(m_cmdCancel);
  buttons->addWidget(m_cmdHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_fraDevice);
  layout->addWidget(m_Mh3dFrame1);
  layout->addLayout(targets);
  layout->addLayout(options);
  layout->addLayout(buttons);

  // QComboBox::activated comes from a user's choice, not from the setCurrentIndex call in Fill.
  // Pull must come first: the rule knows only m_state, and the closing Push would otherwise
  // overwrite a file name typed since the last event. The index goes to the rule, which stores it
  // as the list's selection.
  const auto onList = [this](QComboBox* box,
                             void (*chosen)(CorvatDialog&, int)) {
    connect(box, &QComboBox::activated, this, [this, chosen](int index) {
      if (m_pushing)
        return;
      Pull();
      chosen(m_state, index);
      Push();
    });
  };
  onList(m_cmbPart, &PartChosen);
  onList(m_cmbPackage, &PackageChosen);
  onList(m_cmbSpeed, &SpeedChosen);

  // The rule itself stores the new tick, which is why Pull does not read these three boxes.
  // Unticking Guide File, for instance, passes 0, GuideFileClicked clears the name in m_state, and
  // Push then empties the text box.
  const auto onCheck = [this](QCheckBox* box,
                              void (*clicked)(CorvatDialog&, int)) {
    connect(box, &QCheckBox::clicked, this, [this, clicked](bool checked) {
      Pull();
      clicked(m_state, checked ? 1 : 0);
      Push();
    });
  };
  onCheck(m_cbxGuideFile, &GuideFileClicked);
  onCheck(m_cbxConFile, &ConFileClicked);
  onCheck(m_cbxRunSynthesisOnly, &RunSynthesisOnlyClicked);
  // No other control depends on this box, so its value is stored without a Push.
  connect(m_cbxProduceConfig, &QCheckBox::clicked, this,
          [this](bool checked) { m_state.cbxProduceConfig.value = checked; });

  // Browse actions put the chosen name into m_state, and Push brings it into the text box. Without
  // the Pull, text typed into the other file box would be lost in that Push.
  const auto onButton = [this](QPushButton* button,
                               void (*action)(CorvatDialog&)) {
    connect(button, &QPushButton::clicked, this, [this, action] {
      Pull();
      action(m_state);
      Push();
    });
  };
  onButton(m_cmdGuideBrowse, &BrowseGuideFile);
  onButton(m_cmdConBrowse, &BrowseConFile);
  connect(m_cmdImpOptions, &QPushButton::clicked, this,
          &CORK01F::OpenImplementationOptions);
  connect(m_cmdSynOptions, &QPushButton::clicked, this,
          &CORK01F::OpenSynthesisOptions);
  connect(m_cmdHelp, &QPushButton::clicked, this,
          [] { ShowHelpTopic(HELP_IMPLEMENTATION); });
  // Cancel goes straight to reject, with neither a Pull nor a call to ConfirmImplementation.
  connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_cmdOK, &QPushButton::clicked, this, &CORK01F::RunOk);
}

void CORK01F::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The zero timer lets the show finish first and rejects from the event loop. The flag belongs to
  // the latest LoadCorvatDialog call, not to this dialog object.
  if (!ImplementationLoadSucceeded())
    QTimer::singleShot(0, this, &QDialog::reject);
}

// Reads back only what the user can change without a rule running. List selections and the other
// check boxes are already in m_state, put there by their handlers, so a new control without such a
// handler must be added here.
void CORK01F::Pull() {
  m_state.txtGuideFile.text =
      FromDisplay(m_txtGuideFile->text(), m_state.txtGuideFile.text);
  m_state.txtConFile.text =
      FromDisplay(m_txtConFile->text(), m_state.txtConFile.text);
  m_state.cbxProduceConfig.value = m_cbxProduceConfig->isChecked() ? 1 : 0;
}

// Copies the whole state to the widgets, whichever part changed, so rules need not report what
// they touched. m_pushing must be cleared on every way out, or the list handlers would ignore all
// later choices.
void CORK01F::Push() {
  m_pushing = true;
  Fill(m_cmbPart, m_state.cmbPart, m_shownParts);
  Fill(m_cmbPackage, m_state.cmbPackage, m_shownPackages);
  Fill(m_cmbSpeed, m_state.cmbSpeed, m_shownSpeeds);
  // The lists have no enabled flag of their own; this one flag, switched by Run Synthesis Only,
  // serves all three.
  for (QComboBox* list : {m_cmbPart, m_cmbPackage, m_cmbSpeed})
    list->setEnabled(m_state.listsEnabled);
  Mirror(m_fraDevice, m_state.fraDevice);
  Mirror(m_lblPart, m_state.lblPart);
  Mirror(m_lblPackage, m_state.lblPackage);
  Mirror(m_lblSpeed, m_state.lblSpeed);
  Mirror(m_Mh3dFrame1, m_state.Mh3dFrame1);
  Mirror(m_cbxGuideFile, m_state.cbxGuideFile);
  Mirror(m_txtGuideFile, m_state.txtGuideFile);
  Mirror(m_cmdGuideBrowse, m_state.cmdGuideBrowse);
  Mirror(m_cbxConFile, m_state.cbxConFile);
  Mirror(m_txtConFile, m_state.txtConFile);
  Mirror(m_cmdConBrowse, m_state.cmdConBrowse);
  Mirror(m_Mh3dFrame2, m_state.Mh3dFrame2);
  Mirror(m_cbxProduceConfig, m_state.cbxProduceConfig);
  Mirror(m_fraOther, m_state.fraOther);
  Mirror(m_cbxRunSynthesisOnly, m_state.cbxRunSynthesisOnly);
  Mirror(m_cmdImpOptions, m_state.cmdImpOptions);
  Mirror(m_cmdSynOptions, m_state.cmdSynOptions);
  Mirror(m_cmdOK, m_state.cmdOK);
  Mirror(m_cmdCancel, m_state.cmdCancel);
  Mirror(m_cmdHelp, m_state.cmdHelp);
  m_pushing = false;
}

void CORK01F::RunOk() {
  // The run lets window events through while the tools run: a second OK
  // meanwhile must not start a second run.
  if (m_running)
    return;
  m_running = true;
  Pull();
  const CorvatOutcome outcome = ConfirmImplementation(m_state);
  m_running = false;
  // Comes before the outcome is tested, so that a dialog that stays open shows the state as the
  // run left it.
  Push();
  if (outcome == CorvatOutcome::Close)
    accept();
}

void CORK01F::OpenImplementationOptions() {
  // Only the family is handed over, so m_state needs no Pull before and no Push after.
  ShowImplementationOptions(this, m_state.family);
}

void CORK01F::OpenSynthesisOptions() {
  // The dialog lives on the stack and is destroyed on return, so ShowDialog has to last as long as
  // it is open.
  SYNO01F dialog(this);
  ShowDialog(this, &dialog);
}

} // namespace kelt
