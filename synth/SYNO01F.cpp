// The widgets of SYNO01F.
#include "SYNO01F.h"

#include "core/Help.h"
#include "synth/SYNA01F.h"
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

// Builds the Synthesis Options form and keeps its controls and m_state in step. The constructor
// loads the state, creates and connects the controls, then calls Push to show the state in them.
// After that, radio buttons and plain check boxes are read back by Pull, while the delay controls
// go through the SYNO01M functions followed by Push, since one event there can change several
// controls. m_pushing keeps the two directions from feeding each other. The form writes the shared
// options record only on OK.
constexpr int kWidth = 5415;
constexpr int kHeight = 4620;

// A button's place in its table is the number kept in the record: None, Minimum Area and Maximum
// Speed are 0, 1 and 2, matching OPTIMIZE_NONE, OPTIMIZE_AREA and OPTIMIZE_SPEED. Reordering the
// rows would change what a click stores.
constexpr Choice kOptimization[] = {{"opt_none", "None", 240},
                                    {"opt_area", "Minimum Area", 600},
                                    {"opt_speed", "Maximum Speed", 960}};
constexpr Choice kCpu[] = {{"cpu_low", "Low", 240},
                           {"cpu_medium", "Medium", 600},
                           {"cpu_high", "High", 960}};
constexpr Choice kCollapsing[] = {{"flat_off", "Off", 240},
                                  {"flat_low", "Low", 600},
                                  {"flat_medium", "Medium", 960},
                                  {"flat_high", "High", 1320}};

} // namespace

SYNO01F::SYNO01F(QWidget* parent)
    : QDialog(parent), m_state(LoadSynthesisOptionsDialog()) {
  setObjectName("SYNO01F");
  setWindowTitle(QStringLiteral("Synthesis Options"));
  setModal(true);
  const TwipsLayout layout(this);
  setFixedSize(layout.Pixels(kWidth), layout.Pixels(kHeight));

  // The frame is the parent of its buttons, so Qt makes the options exclusive within each frame
  // and not across the three.
  MakeChoices(MakeFrame(this, "Mh3dFrame2", "Optimization", layout,
                        {120, 120, 2415, 1455}),
              kOptimization, m_optimization, layout, 2415);
  MakeChoices(MakeFrame(this, "Mh3dFrame4", "CPU Effort", layout,
                        {2640, 120, 1215, 1455}),
              kCpu, m_cpu, layout, 1215);
  MakeChoices(MakeFrame(this, "Mh3dFrame3", "Collapsing", layout,
                        {3960, 120, 1335, 1815}),
              kCollapsing, m_collapsing, layout, 1335);

  m_del_check = MakeCaptioned<QCheckBox>(this, "del_check", "Delay Target",
                                         layout, {120, 1680, 2415, 300});
  m_del_value = MakeIntegerBox(this, "del_value", "Delay Target");
  layout.Place(m_del_value, {120, 2040, 615, 315});
  m_del_scroll = new QScrollBar(Qt::Horizontal, this);
  m_del_scroll->setObjectName("del_scroll");
  m_del_scroll->setAccessibleName(QStringLiteral("Delay Target"));
  // Must come before Push: a scroll bar starts with the range 0 to 99, and setValue would cut a
  // delay of 100 to 99.
  m_del_scroll->setRange(DELAY_MINIMUM, DELAY_MAXIMUM);
  layout.Place(m_del_scroll, {840, 2070, 1215, 255});
  auto* ns = new QLabel(QStringLiteral("NS"), this);
  ns->setObjectName("Label1");
  layout.Place(ns, {2160, 2070, 375, 255});

  m_tgt_sch = MakeCaptioned<QCheckBox>(this, "tgt_sch", "Generate schematic",
                                       layout, {120, 2520, 2415, 300});
  QGroupBox* corvat = MakeFrame(this, "Mh3dFrame1", "Corvat Transformations",
                                layout, {2640, 2340, 2655, 1095});
  m_xil_iopad = MakeCaptioned<QCheckBox>(corvat, "xil_iopad", "Add I/O Pads",
                                         layout, {120, 240, 2415, 300});
  m_xil_vlpack = MakeCaptioned<QCheckBox>(
      corvat, "xil_vlpack", "Pack Into CLBs", layout, {120, 600, 2415, 300});

  auto* ok = MakeCaptioned<QPushButton>(this, "ok_button", "&OK", layout,
                                        {120, 3600, 1215, 375});
  ok->setDefault(true);
  auto* cancel = MakeCaptioned<QPushButton>(this, "cancel_button", "&Cancel",
                                            layout, {1440, 3600, 1215, 375});
  auto* help = MakeCaptioned<QPushButton>(this, "help_button", "&Help", layout,
                                          {2760, 3600, 1215, 375});
  auto* advanced = MakeCaptioned<QPushButton>(
      this, "advanced_button", "&Advanced...", layout, {4080, 3600, 1215, 375});
  auto* clearwork = MakeCaptioned<QPushButton>(this, "clearwork_button",
                                               "Clear &Working Library", layout,
                                               {120, 4080, 2535, 375});

  // toggled also fires when Push calls setChecked, and for the button that loses the mark, so Pull
  // is run more than once per change.
  for (QRadioButton* button : m_optimization) {
    connect(button, &QRadioButton::toggled, this, [this] { Pull(); });
  }
  for (QRadioButton* button : m_cpu) {
    connect(button, &QRadioButton::toggled, this, [this] { Pull(); });
  }
  for (QRadioButton* button : m_collapsing) {
    connect(button, &QRadioButton::toggled, this, [this] { Pull(); });
  }
  for (QCheckBox* box : {m_tgt_sch, m_xil_iopad, m_xil_vlpack}) {
    connect(box, &QCheckBox::clicked, this, [this] { Pull(); });
  }
  connect(m_del_check, &QCheckBox::clicked, this, [this](bool ticked) {
    DelayCheckClicked(m_state, ticked);
    Push();
  });
  connect(m_del_scroll, &QScrollBar::valueChanged, this, [this](int value) {
    // setValue in Push lands here too. Answering it would start a nested Push, which clears
    // m_pushing while the outer one is still at work.
    if (!m_pushing) {
      DelayScrollChanged(m_state, value);
      Push();
    }
  });
  // textEdited is not sent for setText, so Push can refill the box without coming back here. An
  // empty box gives no value and leaves the state as it was.
  connect(m_del_value, &QLineEdit::textEdited, this, [this] {
    int value = 0;
    if (IntegerBoxValue(m_del_value, value)) {
      DelayValueChanged(m_state, value);
      Push();
    }
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    Pull();
    StoreSynthesisOptions(m_state);
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [] { ShowHelpTopic(HELP_SYNTHESIS_OPTIONS); });
  connect(advanced, &QPushButton::clicked, this, &SYNO01F::OpenAdvanced);
  connect(clearwork, &QPushButton::clicked, this,
          [] { ClearWorkingLibraryClicked(); });

  Push();
  CenterForm(this);
}

void SYNO01F::OpenAdvanced() {
  SYNA01F dialog(this);
  ShowDialog(this, &dialog);
}

void SYNO01F::Pull() {
  // Push sets the controls one by one, so a read in between would mix new and old ones. On the
  // first Push, checking an optimization button would read the still unticked schematic box as 0
  // and overwrite the default 1.
  if (m_pushing) {
    return;
  }
  SynthesisOptionsRecord& v = m_state.values;
  // Gives the index of the checked button, or the current number when none is checked, so a frame
  // without a mark leaves the record alone.
  auto selected = [](QRadioButton* const* buttons, int count, int current) {
    for (int i = 0; i < count; ++i) {
      if (buttons[i]->isChecked()) {
        return i;
      }
    }
    return current;
  };
  v.optimization = selected(m_optimization, 3, v.optimization);
  v.cpuEffort = selected(m_cpu, 3, v.cpuEffort);
  v.collapsing = selected(m_collapsing, 4, v.collapsing);
  // delayOn and delay are not read here; the delay handlers have already put them into m_state.
  v.generateSchematic = m_tgt_sch->isChecked() ? 1 : 0;
  v.addIoPads = m_xil_iopad->isChecked() ? 1 : 0;
  v.packClbs = m_xil_vlpack->isChecked() ? 1 : 0;
}

void SYNO01F::Push() {
  m_pushing = true;
  const SynthesisOptionsRecord& v = m_state.values;
  // These numbers index the button arrays directly, so the record must hold 0 to 2 for
  // optimization and cpuEffort and 0 to 3 for collapsing.
  m_optimization[v.optimization]->setChecked(true);
  m_cpu[v.cpuEffort]->setChecked(true);
  m_collapsing[v.collapsing]->setChecked(true);
  m_del_check->setChecked(v.delayOn != 0);
  // The bar takes the valid delay and the box its own number: after 150 is typed over 50, the bar
  // stays at 50 and the box shows 0.
  m_del_scroll->setValue(v.delay);
  SetIntegerBox(m_del_value, m_state.delValue);
  m_del_scroll->setEnabled(m_state.delayEnabled);
  m_del_value->setEnabled(m_state.delayEnabled);
  m_tgt_sch->setChecked(v.generateSchematic != 0);
  m_xil_iopad->setChecked(v.addIoPads != 0);
  m_xil_vlpack->setChecked(v.packClbs != 0);
  m_pushing = false;
}

} // namespace kelt
