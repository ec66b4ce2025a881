// The implementation options dialog's widgets.
#include "QRVW01F.h"

#include "core/Help.h"
#include "implement/OptionWidgets.h"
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
#include <QScrollBar>
#include <QVBoxLayout>

#include <tuple>

namespace kelt {
namespace {

// Only the value 1 ticks the box; 0 or any other number leaves it clear. Nothing is connected to
// the boxes' own signals, so setting them here starts no handler.
void Show(QCheckBox* box, const OptionControl& control) {
  box->setChecked(control.value == 1);
  box->setEnabled(control.enabled);
}

// The index is the button's id and also the CLBS value that OK stores, so the order is part of the
// record's meaning: index 2, Any, is CLBS 2.
constexpr const char* kClbsCaptions[] = {"None", "Partially Used", "Any"};

} // namespace

// Builds every control first, then connects the handlers, and loads the state last, because Push
// writes through the widget pointers and would fail on one not yet created.
QRVW01F::QRVW01F(QWidget* parent) : QDialog(parent) {
  setObjectName("QRVW01F");
  setWindowTitle("Corvat Implementation Options");
  setModal(true);

  m_Mh3dFrame2 =
      MakeControl<QGroupBox>(this, "Mh3dFrame2", "Implementation Effort");
  auto* effortGrid = new QGridLayout(m_Mh3dFrame2);
  // Builds one effort line and leaves its entry and scroll bar in out, where Push, EntryFinished
  // and the connections below find them.
  const auto makeRow = [this, effortGrid](int row, const char* name,
                                          const char* caption, EffortRow& out) {
    auto* label = new QLabel(caption, m_Mh3dFrame2);
    label->setObjectName(QString("lbl") + name);
    out.entry = new QLineEdit(m_Mh3dFrame2);
    out.entry->setObjectName(QString("int") + name);
    out.entry->setAccessibleName(caption);
    // Longer than the one digit a valid effort needs, so that a typed 12 reaches the range check
    // whole instead of being cut to a valid 1.
    out.entry->setMaxLength(8);
    out.entry->setMaximumWidth(
        out.entry->fontMetrics().horizontalAdvance("00000") + 12);
    label->setBuddy(out.entry);
    out.bar = new QScrollBar(Qt::Horizontal, m_Mh3dFrame2);
    out.bar->setObjectName(QString("sld") + name);
    out.bar->setAccessibleName(caption);
    // The range lifts the bar's initial 0 to 1. This happens before valueChanged is connected, so
    // the state does not see it.
    out.bar->setRange(kEffortMinimum, kEffortMaximum);
    // Qt's default page step of 10 would throw the bar from 1 straight to 4 on a click beside the
    // slider; a step of 1 moves one effort at a time.
    out.bar->setPageStep(1);
    out.bar->setMinimumWidth(160);
    effortGrid->addWidget(label, row, 0);
    effortGrid->addWidget(out.entry, row, 1);
    // The bar spans columns 2 and 3, which puts the two captions of row 2 under its left and right
    // ends.
    effortGrid->addWidget(out.bar, row, 2, 1, 2);
  };
  makeRow(0, "Placement", "Placement:", m_placement);
  makeRow(1, "Routing", "Routing:", m_routing);
  m_lblLeft = new QLabel("Fastest Runtime", m_Mh3dFrame2);
  m_lblLeft->setObjectName("lblLeft");
  m_lblRight = new QLabel("Best Results", m_Mh3dFrame2);
  m_lblRight->setObjectName("lblRight");
  m_lblRight->setAlignment(Qt::AlignRight);
  effortGrid->addWidget(m_lblLeft, 2, 2);
  effortGrid->addWidget(m_lblRight, 2, 3);

  auto* optimization =
      MakeControl<QGroupBox>(this, "Mh3dFrame1", "Optimization");
  auto* optimizationLayout = new QVBoxLayout(optimization);
  // The name given to SwitchCaption must be one of its table's names, otherwise the box gets an
  // empty caption. The temporary string lives until the call ends, and the control keeps its own
  // QString copy.
  m_cbxPackDesign = MakeControl<QCheckBox>(optimization, "cbxPackDesign",
                                           SwitchCaption("PackDesign").c_str());
  m_cbxCreateRPMS = MakeControl<QCheckBox>(optimization, "cbxCreateRPMS",
                                           SwitchCaption("CreateRPMS").c_str());
  m_cbxUseGlobalBuffers =
      MakeControl<QCheckBox>(optimization, "cbxUseGlobalBuffers",
                             SwitchCaption("UseGlobalBuffers").c_str());
  m_cbxMergeFFIO = MakeControl<QCheckBox>(optimization, "cbxMergeFFIO",
                                          SwitchCaption("MergeFFIO").c_str());
  m_cbxTrimUnconnected =
      MakeControl<QCheckBox>(optimization, "cbxTrimUnconnected",
                             SwitchCaption("TrimUnconnected").c_str());
  for (QCheckBox* box :
       {m_cbxPackDesign, m_cbxCreateRPMS, m_cbxUseGlobalBuffers, m_cbxMergeFFIO,
        m_cbxTrimUnconnected})
    optimizationLayout->addWidget(box);

  auto* resources = MakeControl<QGroupBox>(this, "fraResources",
                                           "Resources Available For Routing");
  auto* resourcesLayout = new QVBoxLayout(resources);
  auto* clbs = MakeControl<QGroupBox>(resources, "fraCLBS", "CLBS");
  auto* clbsLayout = new QHBoxLayout(clbs);
  m_clbsGroup = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    // A control array: every element carries the array's name and its index.
    auto* option = MakeControl<QRadioButton>(
        clbs, QString("optCLBS_%1").arg(i).toLatin1().constData(),
        kClbsCaptions[i]);
    option->setProperty("index", i);
    m_clbsGroup->addButton(option, i);
    clbsLayout->addWidget(option);
    m_optCLBS.at(static_cast<std::size_t>(i)) = option;
  }
  m_cbxUnusedGlobalBuffers =
      MakeControl<QCheckBox>(resources, "cbxUnusedGlobalBuffers",
                             SwitchCaption("UnusedGlobalBuffers").c_str());
  resourcesLayout->addWidget(clbs);
  resourcesLayout->addWidget(m_cbxUnusedGlobalBuffers);

  auto* constraints =
      MakeControl<QGroupBox>(this, "fraConstraints", "Constraints");
  auto* constraintsLayout = new QVBoxLayout(constraints);
  m_cbxKDEVPerformance =
      MakeControl<QCheckBox>(constraints, "cbxKDEVPerformance",
                             SwitchCaption("KDEVPerformance").c_str());
  constraintsLayout->addWidget(m_cbxKDEVPerformance);

  auto* defaults = MakeControl<QPushButton>(this, "cmdDefaults", "&Defaults");
  auto* ok = MakeControl<QPushButton>(this, "cmdOK", "&OK");
  // Enter in an entry first ends the edit and then presses this button, so EntryFinished can run
  // twice for one key. The second run finds the entry unmodified and returns.
  ok->setDefault(true);
  auto* cancel = MakeControl<QPushButton>(this, "cmdCancel", "&Cancel");
  auto* help = MakeControl<QPushButton>(this, "cmdHelp", "&Help");
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {ok, cancel, defaults, help})
    buttons->addWidget(button);
  buttons->addStretch();

  auto* left = new QVBoxLayout;
  left->addWidget(m_Mh3dFrame2);
  left->addWidget(optimization);
  auto* right = new QVBoxLayout;
  right->addWidget(resources);
  right->addWidget(constraints);
  right->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(right);
  layout->addLayout(buttons);

  for (const auto& [row, which] : {std::pair{&m_placement, Effort::Placement},
                                   std::pair{&m_routing, Effort::Routing}}) {
    // The handlers run long after this loop and its list are gone, so they capture their own copy
    // of the enum value.
    const Effort effort = which;
    connect(row->bar, &QScrollBar::valueChanged, this, [this, effort](int v) {
      // Push moves the bars itself, which raises this signal. Without the check, Pull would read
      // boxes Push has not reached yet and overwrite the new state with their old ticks.
      if (m_pushing)
        return;
      // Clicks on boxes and option buttons reach the state only through Pull. Without it, the Push
      // below would undo those made since the last one.
      Pull();
      EffortScrolled(m_state, effort, v);
      Push();
    });
    // The typed value is judged when the entry is left or Enter is pressed,
    // so the digits of one number are not judged one by one.
    connect(row->entry, &QLineEdit::editingFinished, this,
            [this, effort] { EntryFinished(effort); });
  }
  connect(defaults, &QPushButton::clicked, this, &QRVW01F::Defaults);
  connect(ok, &QPushButton::clicked, this, &QRVW01F::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [] { ShowHelpTopic(HELP_IMPLEMENTATION_OPTIONS); });

  m_state = OpenImplementationOptions();
  Push();
  CenterForm(this);
}

// Writes the whole state into the widgets. The flag silences the handlers meanwhile and is cleared
// at the end, also when EntryFinished had set it before the call.
void QRVW01F::Push() {
  m_pushing = true;
  for (const auto& [row, entry, bar] :
       {std::tuple{&m_placement, &m_state.intPlacement, &m_state.sldPlacement},
        std::tuple{&m_routing, &m_state.intRouting, &m_state.sldRouting}}) {
    // setText also clears the entry's modified mark, which is how EntryFinished knows that a text
    // has already been judged.
    row->entry->setText(QString::fromStdString(entry->text));
    row->entry->setEnabled(entry->enabled);
    row->bar->setValue(bar->value);
    row->bar->setEnabled(bar->enabled);
  }
  // A disabled group box greys everything inside it, whatever the children's own enabled flags
  // say.
  m_Mh3dFrame2->setEnabled(m_state.Mh3dFrame2.enabled);
  m_lblLeft->setEnabled(m_state.lblLeft.enabled);
  m_lblRight->setEnabled(m_state.lblRight.enabled);
  Show(m_cbxKDEVPerformance, m_state.cbxKDEVPerformance);
  Show(m_cbxPackDesign, m_state.cbxPackDesign);
  Show(m_cbxTrimUnconnected, m_state.cbxTrimUnconnected);
  Show(m_cbxMergeFFIO, m_state.cbxMergeFFIO);
  Show(m_cbxUseGlobalBuffers, m_state.cbxUseGlobalBuffers);
  Show(m_cbxCreateRPMS, m_state.cbxCreateRPMS);
  Show(m_cbxUnusedGlobalBuffers, m_state.cbxUnusedGlobalBuffers);
  // An exclusive group cannot show no selection; the logic may ask for one.
  m_clbsGroup->setExclusive(false);
  for (std::size_t i = 0; i < m_optCLBS.size(); ++i) {
    m_optCLBS[i]->setChecked(m_state.optCLBS[i].value == 1);
    m_optCLBS[i]->setEnabled(m_state.optCLBS[i].enabled);
  }
  // Exclusivity has to be back before the user can click again, otherwise two elements could be
  // selected and SaveOptions would take the lower one.
  m_clbsGroup->setExclusive(true);
  m_pushing = false;
}

// Reads the boxes and option buttons only. The efforts are left out because EffortScrolled and
// EffortEntered already keep them in the state, and the enabled flags belong to the family rules.
void QRVW01F::Pull() {
  for (const auto& [box, control] :
       {std::pair{m_cbxKDEVPerformance, &m_state.cbxKDEVPerformance},
        std::pair{m_cbxPackDesign, &m_state.cbxPackDesign},
        std::pair{m_cbxTrimUnconnected, &m_state.cbxTrimUnconnected},
        std::pair{m_cbxMergeFFIO, &m_state.cbxMergeFFIO},
        std::pair{m_cbxUseGlobalBuffers, &m_state.cbxUseGlobalBuffers},
        std::pair{m_cbxCreateRPMS, &m_state.cbxCreateRPMS},
        std::pair{m_cbxUnusedGlobalBuffers, &m_state.cbxUnusedGlobalBuffers}})
    control->value = box->isChecked() ? 1 : 0;
  for (std::size_t i = 0; i < m_optCLBS.size(); ++i)
    m_state.optCLBS[i].value = m_optCLBS[i]->isChecked() ? 1 : 0;
}

void QRVW01F::EntryFinished(Effort effort) {
  EffortRow& row = effort == Effort::Placement ? m_placement : m_routing;
  const std::string typed = row.entry->text().toStdString();
  // The range message takes the focus away, which ends the edit again. Only
  // what the user typed since the entry was last set is judged: leaving the
  // entry after its reset to 1 keeps the scroll bar, typing 1 there takes 1.
  if (m_pushing || !row.entry->isModified())
    return;
  Pull();
  // Set before EffortEntered because the range message opens inside that call, while the rejected
  // text is still in the entry and still marked as modified.
  m_pushing = true;
  EffortEntered(m_state, effort, typed);
  // Needed after either result: a typed 03 is rewritten as 3 and the bar moves to 3, while a typed
  // 7 turns into 1 and the bar stays where it was.
  Push();
}

// Judges no typed text itself; Push replaces both entries with the default efforts.
void QRVW01F::Defaults() {
  Pull();
  ImplementationOptionsDefaults(m_state);
  Push();
}

void QRVW01F::Ok() {
  // A value still being typed counts as entered.
  EntryFinished(Effort::Placement);
  // A rejected value does not stop OK. With 7 typed over a routing bar at 3, the message appears,
  // then 3 is saved and the dialog closes.
  EntryFinished(Effort::Routing);
  // EntryFinished returns before its own Pull when nothing was typed, so the boxes must be read
  // here as well.
  Pull();
  SaveOptions(m_state, ImplementationOptions());
  accept();
}

} // namespace kelt
