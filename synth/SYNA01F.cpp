// The widgets of SYNA01F.
#include "SYNA01F.h"

#include "core/Help.h"
#include "platform/DisplayText.h"
#include "synth/SynthesisFormLayout.h"
#include "ui/WindowUtilities.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace kelt {
namespace {

// Builds the dialog at fixed positions given in twips and keeps its widgets in step with m_state,
// the working copy of the options. Push copies the state into the widgets, and Pull copies the
// check boxes and text boxes back. The hierarchy choice and the iteration count reach the state
// through their own handlers instead. Edits stay in the working copy until OK hands it to
// StoreSynthesisAdvancedOptions. The width fits the right-hand column plus a margin: 3120 + 2895 +
// 120 = 6135.
constexpr int kWidth = 6135;
constexpr int kHeight = 4260;

// The order of the rows matters: the position of a button, 0 to 4, is what its click handler
// passes on and what Push uses to find the button to check. Reordering rows would change the
// meaning of stored values.
constexpr Choice kHierarchy[] = {
    {"hier_maint", "Maintain Element", 240},
    {"hier_preflat", "Flatten Pre-Optimization", 600},
    {"hier_postflat", "Flatten Post-Optimization", 960},
    {"hier_prediss", "Dissolve Pre-Optimization", 1320},
    {"hier_postdiss", "Dissolve Post-Optimization", 1680}};

// A labelled text box; typed letters become upper case.
QLineEdit* MakeTextBox(QWidget* parent, const char* name, const char* label,
                       const TwipsLayout& layout, Twips labelAt, Twips at) {
  auto* caption = new QLabel(QString::fromUtf8(label), parent);
  layout.Place(caption, labelAt);
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  // The colon belongs to the visible caption only; "Package:" is announced as "Package".
  box->setAccessibleName(AccessibleCaption(label).remove(':'));
  caption->setBuddy(box);
  InstallUpperCase(box);
  layout.Place(box, at);
  return box;
}

} // namespace

// The state is loaded before any widget exists, and the first Push comes only after all widgets
// are created, since it writes to every one of them.
SYNA01F::SYNA01F(QWidget* parent)
    : QDialog(parent), m_state(LoadSynthesisAdvancedDialog()) {
  setObjectName("SYNA01F");
  setWindowTitle(QStringLiteral("Synthesis Advanced Options"));
  setModal(true);
  const TwipsLayout layout(this);
  setFixedSize(layout.Pixels(kWidth), layout.Pixels(kHeight));

  m_vhdl_only = MakeCaptioned<QCheckBox>(this, "vhdl_only", "Only Compile VHDL",
                                         layout, {120, 120, 2775, 300});
  m_rem_redundant =
      MakeCaptioned<QCheckBox>(this, "rem_redundant", "Remove Redundancy",
                               layout, {120, 480, 2775, 300});
  m_ignore_time = MakeCaptioned<QCheckBox>(
      this, "ignore_time", "Ignore Timestamps", layout, {120, 840, 2775, 300});
  m_ent_name = MakeTextBox(this, "ent_name", "Entity name:", layout,
                           {120, 1320, 1215, 300}, {1350, 1290, 1545, 315});

  QGroupBox* points = MakeFrame(this, "Mh3dFrame2", "Operating Points", layout,
                                {120, 1800, 2775, 1815});
  // The parent is the frame, so these positions count from its corner, not the dialog's: a top of
  // 300 inside the frame at 1800 lies at 2100 in the form. The rows are 360 apart.
  m_oper_pkg = MakeTextBox(points, "oper_pkg", "Package:", layout,
                           {120, 330, 1215, 300}, {1350, 300, 1305, 315});
  m_oper_process = MakeTextBox(points, "oper_process", "Process:", layout,
                               {120, 690, 1215, 300}, {1350, 660, 1305, 315});
  m_oper_temp = MakeTextBox(points, "oper_temp", "Temperature:", layout,
                            {120, 1050, 1215, 300}, {1350, 1020, 1305, 315});
  m_oper_volt = MakeTextBox(points, "oper_volt", "Voltage:", layout,
                            {120, 1410, 1215, 300}, {1350, 1380, 1305, 315});

  MakeChoices(MakeFrame(this, "Mh3dFrame1", "Hierarchy", layout,
                        {3120, 120, 2895, 2175}),
              kHierarchy, m_hierarchy, layout, 2895);

  auto* iterations = new QLabel(QStringLiteral("Iterations:"), this);
  layout.Place(iterations, {3120, 2490, 1035, 300});
  m_iter_count = MakeIntegerBox(this, "iter_count", "Iterations");
  iterations->setBuddy(m_iter_count);
  layout.Place(m_iter_count, {4200, 2460, 495, 315});
  m_iter_slider = new QScrollBar(Qt::Horizontal, this);
  m_iter_slider->setObjectName("iter_slider");
  m_iter_slider->setAccessibleName(QStringLiteral("Iterations"));
  // Set before valueChanged is connected below, so a value moved by the new range does not reach
  // the state.
  m_iter_slider->setRange(ITERATIONS_MINIMUM, ITERATIONS_MAXIMUM);
  layout.Place(m_iter_slider, {4800, 2490, 1215, 255});

  auto* pin = MakeCaptioned<QPushButton>(this, "pin_button",
                                         "&Edit Pin To Pin Constraints", layout,
                                         {3120, 3000, 2895, 375});
  auto* ok = MakeCaptioned<QPushButton>(this, "ok_button", "&OK", layout,
                                        {120, 3780, 1215, 375});
  // Makes Enter act as OK.
  ok->setDefault(true);
  auto* cancel = MakeCaptioned<QPushButton>(this, "cancel_button", "&Cancel",
                                            layout, {1440, 3780, 1215, 375});
  auto* help = MakeCaptioned<QPushButton>(this, "help_button", "&Help", layout,
                                          {2760, 3780, 1215, 375});

  // Pull comes first so that text and check marks not yet in the state survive the Push that
  // follows. The signal is clicked, which setChecked in Push does not emit, so Push cannot trigger
  // this handler.
  for (int i = 0; i < 5; ++i) {
    connect(m_hierarchy[i], &QRadioButton::clicked, this, [this, i] {
      Pull();
      HierarchyClicked(m_state, i);
      Push();
    });
  }
  // valueChanged is also emitted when Push calls setValue; without the m_pushing test the handler
  // would treat that as a move by the user and call Push again from inside Push.
  connect(m_iter_slider, &QScrollBar::valueChanged, this, [this](int value) {
    if (!m_pushing) {
      IterationsSliderChanged(m_state, value);
      Push();
    }
  });
  // textEdited is emitted for typing but not for text set by the program, so no m_pushing test is
  // needed. Text that IntegerBoxValue rejects leaves the state alone.
  connect(m_iter_count, &QLineEdit::textEdited, this, [this] {
    int value = 0;
    if (IntegerBoxValue(m_iter_count, value)) {
      IterationsValueChanged(m_state, value);
      Push();
    }
  });
  // Pull first, so that the pin constraints step works with what is in the boxes now, such as a
  // newly typed entity name.
  connect(pin, &QPushButton::clicked, this, [this] {
    Pull();
    PinConstraintsClicked(m_state);
  });
  // Pull has to come before the store, because typed text and check marks are not copied into the
  // state as they change.
  connect(ok, &QPushButton::clicked, this, [this] {
    Pull();
    StoreSynthesisAdvancedOptions(m_state);
    accept();
  });
  // Closes without the store step, so the working copy is dropped with the dialog.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [] { ShowHelpTopic(HELP_ADVANCED_SYNTHESIS); });

  Push();
  CenterForm(this);
}

// Leaves the hierarchy and the iterations alone, as their handlers have already put them into the
// state.
void SYNA01F::Pull() {
  SynthesisAdvancedOptionsRecord& v = m_state.values;
  v.onlyCompileVhdl = m_vhdl_only->isChecked() ? 1 : 0;
  v.removeRedundancy = m_rem_redundant->isChecked() ? 1 : 0;
  v.ignoreTimestamps = m_ignore_time->isChecked() ? 1 : 0;
  v.entityName = FromDisplay(m_ent_name->text(), v.entityName);
  v.package = FromDisplay(m_oper_pkg->text(), v.package);
  v.process = FromDisplay(m_oper_process->text(), v.process);
  v.temperature = FromDisplay(m_oper_temp->text(), v.temperature);
  v.voltage = FromDisplay(m_oper_volt->text(), v.voltage);
}

// The flag covers the whole update, and the slider's handler relies on it. Any early return added
// here would have to clear it, or the slider would stop responding.
void SYNA01F::Push() {
  m_pushing = true;
  const SynthesisAdvancedOptionsRecord& v = m_state.values;
  m_vhdl_only->setChecked(v.onlyCompileVhdl != 0);
  m_rem_redundant->setChecked(v.removeRedundancy != 0);
  m_ignore_time->setChecked(v.ignoreTimestamps != 0);
  const std::pair<QLineEdit*, const std::string*> texts[] = {
      {m_ent_name, &v.entityName},
      {m_oper_pkg, &v.package},
      {m_oper_process, &v.process},
      {m_oper_temp, &v.temperature},
      {m_oper_volt, &v.voltage}};
  for (const auto& [box, text] : texts) {
    const QString shown = ToDisplay(*text);
    // setText moves the cursor to the end and clears the selection and undo history, so boxes that
    // already show the right text are left untouched.
    if (box->text() != shown) {
      box->setText(shown);
    }
  }
  // The value indexes an array of five buttons, so it must be 0 to 4. Checking one button unchecks
  // the others in its group.
  m_hierarchy[v.hierarchy]->setChecked(true);
  // The slider clamps a value outside its range for display only; the state keeps its own value,
  // because the handler ignores changes made during a Push.
  m_iter_slider->setValue(v.iterations);
  SetIntegerBox(m_iter_count, m_state.iterCount);
  m_pushing = false;
}

} // namespace kelt
