// Main window form.
#include "FMMAIN.h"

#include "FMABOUT.h"
#include "SETT01F.h"
#include "STAT01F.h"
#include "core/ErrorReporting.h"
#include "core/Help.h"
#include "core/StartupHooks.h"
#include "core/WaitState.h"
#include "explore/EXPL01F.h"
#include "flow/FlowStatusPane.h"
#include "flow/StepBadges.h"
#include "flow/TOUT01F.h"
#include "project/ProjectStatus.h"
#include "rebuild/RebuildAction.h"
#include "ui/ElidedLabel.h"
#include "ui/FlowWindow.h"
#include "ui/HelpKeys.h"
#include "ui/Pictures.h"
#include "ui/WindowUtilities.h"
#include "update/UPDT01F.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>

#include <cstddef>
#include <utility>

namespace kelt {
namespace {

// Builds the main window with its flow chart, menus and message line, and keeps them in step with
// the layout and the project's state. The constructor makes the widgets and registers this window
// with the hooks through which other code switches buttons; ShowAtLoad then shows and arranges it.
// Geometry is calculated in twips by kelt::LayoutMainWindow, kept in m_layout and turned into
// pixels when applied. Closing goes through closeEvent, which asks first unless ExitAtOnce has set
// its flag. This pointer leads the plain function hooks to the window and is null while none
// exists.
FMMAIN* g_mainWindow = nullptr;

// The fixed texts and object names of one flow button and its caption label. BuildFlowChart makes
// one pair of widgets from each entry.
struct ButtonSpec {
  FlowButton button;
  const char* name;
  const char* caption;
  const char* picture;
  const char* labelName;
  const char* labelCaption;
  // What a screen reader calls the button: the step it starts, told apart
  // where two buttons run the same tool.
  const char* step;
};

// In the order of the window's controls.
constexpr ButtonSpec kButtons[] = {
    {FlowButton::Download, "cmdDownLoad", "DownLoad", "download.png",
     "lblDownLoad", "Program Download", "Program Download"},
    {FlowButton::CorvatImplementation, "cmdCorvat", "KDEVstep", "corvat.png",
     "lblCorvat", "Corvat Implementation", "Corvat Implementation"},
    {FlowButton::TimingWaveform, "cmdTimWave", "Wavel", "wavel.png",
     "lblTimWave", "Waveform Analysis",
     "Waveform Analysis of the timing simulation"},
    {FlowButton::FunctionalWaveform, "cmdFunWave", "Wavel", "wavel.png",
     "lblFunWave", "Waveform Analysis",
     "Waveform Analysis of the functional simulation"},
    {FlowButton::TimingSimulation, "cmdTimSim", "Simora", "simora.png",
     "lblTimSim", "Timing Simulation", "Timing Simulation"},
    {FlowButton::FunctionalSimulation, "cmdFunSim", "Simora", "simora.png",
     "lblFunSim", "Functional Simulation", "Functional Simulation"},
    {FlowButton::DesignEntry, "cmdScriba", "Design Entry", "scriba.png",
     "lblDesignEntry", "Design Entry", "Design Entry"},
};

// The enumerator's value is the position in m_buttons, m_labels and the layout's arrays, so the
// values have to run from 0 without gaps.
std::size_t Index(FlowButton button) {
  return static_cast<std::size_t>(button);
}

// There are 1440 twips to an inch: 96 dpi gives 15 twips per pixel, 144 dpi gives 10. Without a
// screen 96 dpi is assumed, and a dpi of zero gives 15, so callers can divide by the result.
double TwipsPerPixel(const QWidget* widget) {
  const QScreen* screen = widget->screen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
  return dpi > 0 ? 1440.0 / dpi : 15.0;
}

// The origin is added after the conversion, in pixels; it moves chart items inside the panel's
// frame.
QRect ToQRect(const TwipsRect& rect, double tpp, QPoint origin = {}) {
  const PixelRect px = ToPixels(rect, tpp);
  return {origin.x() + px.left, origin.y() + px.top, px.width, px.height};
}

// A plain function, so it can be registered as a function pointer; it finds the window through
// g_mainWindow and does nothing when there is none.
void ApplyToMainWindow(const FlowButtonStates& states) {
  if (g_mainWindow != nullptr)
    g_mainWindow->ApplyFlowButtons(states);
}

} // namespace

// Null before the window is constructed and again after it is destroyed, so callers have to check.
FMMAIN* MainWindowWidget() {
  return g_mainWindow;
}

// --- picMain -------------------------------------------------------------

FlowChartPanel::FlowChartPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  setAutoFillBackground(true);
}

// Takes over the polygons and asks for a repaint; the drawing happens later in paintEvent, which
// reads m_arrows.
void FlowChartPanel::SetArrows(std::vector<Polygon> arrows) {
  m_arrows = std::move(arrows);
  update();
}

void FlowChartPanel::paintEvent(QPaintEvent* event) {
  // The frame is drawn first by the base class, then the arrows on top of it.
  QFrame::paintEvent(event);
  QPainter painter(this);
  // Arrow coordinates are pixels of the inner area.
  painter.translate(contentsRect().topLeft());
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::black);
  for (const Polygon& arrow : m_arrows) {
    QPolygon polygon;
    for (const Point& p : arrow)
      polygon << QPoint(p.x, p.y);
    // Winding fill also fills the parts where an outline crosses itself, which the default
    // odd-even rule would leave open.
    painter.drawPolygon(polygon, Qt::WindingFill);
  }
}

// --- FMMAIN --------------------------------------------------------------

FMMAIN::FMMAIN(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FMMAIN");
  setWindowTitle(QString::fromLatin1(kMainWindowTitle));
  setWindowIcon(QIcon(PicturePath("kelt.png")));
  auto* central = new QWidget(this);
  central->setObjectName("centralArea");
  setCentralWidget(central);
  BuildFlowChart();
  BuildMenus();
  AttachHelpKey(this, HELP_MAIN_WINDOW);
  // Registered only after the chart is built, because the hooks reach straight into m_buttons.
  g_mainWindow = this;
  SetFlowWindow(this);
  SetFlowButtonsApplier(&ApplyToMainWindow);
  // The family becomes known during the start-up checks, after the window
  // is shown, and may change later: Download follows it.
  SetFamilyHook([this](const std::string& family) {
    FlowButtonWidget(FlowButton::Download)->setEnabled(DownloadAllowed(family));
  });
}

FMMAIN::~FMMAIN() {
  // Only the registered window clears the hooks. The family hook holds this pointer and would
  // otherwise be called on a destroyed window.
  if (g_mainWindow == this) {
    g_mainWindow = nullptr;
    SetFlowWindow(nullptr);
    SetFlowButtonsApplier(nullptr);
    SetFamilyHook(nullptr);
  }
}

// Creates the chart's widgets without placing them; LayoutMainWindow gives them their geometry.
// The steps after the first loop look buttons up through FlowButtonWidget, so that loop has to
// come first.
void FMMAIN::BuildFlowChart() {
  m_picMain = new FlowChartPanel(centralWidget());
  m_picMain->setObjectName("picMain");
  for (const ButtonSpec& spec : kButtons) {
    auto* label = new QLabel(QString::fromLatin1(spec.labelCaption), m_picMain);
    label->setObjectName(spec.labelName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setAccessibleName(label->text());
    // Stored by the button's value rather than by its place in kButtons, so the table may be in
    // another order than the enumeration.
    m_labels[Index(spec.button)] = label;

    auto* button = new QToolButton(m_picMain);
    button->setObjectName(spec.name);
    button->setText(QString::fromLatin1(spec.caption));
    button->setAccessibleName(QString::fromLatin1(spec.step));
    button->setAccessibleDescription(QString::fromLatin1(spec.caption));
    button->setIcon(QIcon(PicturePath(spec.picture)));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Lets a click give the focus as well; a tool button takes it by Tab alone unless told
    // otherwise.
    button->setFocusPolicy(Qt::StrongFocus);
    m_buttons[Index(spec.button)] = button;
  }
  // Tab goes down the flow, each waveform button after its simulation,
  // whatever the order the controls were made in.
  const FlowButton flow[] = {FlowButton::DesignEntry,
                             FlowButton::FunctionalSimulation,
                             FlowButton::FunctionalWaveform,
                             FlowButton::CorvatImplementation,
                             FlowButton::TimingSimulation,
                             FlowButton::TimingWaveform,
                             FlowButton::Download};
  // Each call links a button to the one before it, so the seven buttons need six calls, starting
  // at index 1.
  for (std::size_t i = 1; i < std::size(flow); ++i)
    setTabOrder(FlowButtonWidget(flow[i - 1]), FlowButtonWidget(flow[i]));

  // Ties a button to a plain function. The lambda drops the checked argument of clicked, and with
  // this as context the connection ends with the window.
  auto on = [this](FlowButton button, void (*action)()) {
    connect(FlowButtonWidget(button), &QToolButton::clicked, this,
            [action] { action(); });
  };
  on(FlowButton::DesignEntry, &DesignEntryButton);
  on(FlowButton::FunctionalSimulation, &FunctionalSimulationButton);
  on(FlowButton::TimingSimulation, &TimingSimulationButton);
  on(FlowButton::FunctionalWaveform, &FunctionalWaveformButton);
  on(FlowButton::TimingWaveform, &TimingWaveformButton);
  on(FlowButton::CorvatImplementation, &CorvatImplementationButton);
  on(FlowButton::Download, &DownloadButton);
  // State badges on the five steps of the chart, in their order.
  flow::AttachStepBadges(StepButtons());

  m_picMsg = new QFrame(centralWidget());
  m_picMsg->setObjectName("picMsg");
  m_picMsg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The message line's accessible name is its text, as for every value
  // shown in a label; what it is for is its description. In Narrow a long
  // message is cut with an ellipsis and shown whole as the tooltip.
  m_lblMsg = new ElidedLabel(m_picMsg);
  m_lblMsg->setObjectName("lblMsg");
  m_lblMsg->setAccessibleDescription("Message");
}

// Five of the seven buttons, without the two waveform ones. Step badges and the flow status pane
// both get this list, so its order has to suit both.
std::array<QToolButton*, kChartStepCount> FMMAIN::StepButtons() const {
  return {FlowButtonWidget(FlowButton::DesignEntry),
          FlowButtonWidget(FlowButton::FunctionalSimulation),
          FlowButtonWidget(FlowButton::CorvatImplementation),
          FlowButtonWidget(FlowButton::TimingSimulation),
          FlowButtonWidget(FlowButton::Download)};
}

// Runs after BuildFlowChart, since the status pane item is given the chart's buttons.
void FMMAIN::BuildMenus() {
  QMenuBar* bar = menuBar();
  auto menu = [bar](const char* name, const char* text) {
    QMenu* m = bar->addMenu(QString::fromLatin1(text));
    m->setObjectName(name);
    // Menu and menu action carry the same object name, so a lookup by name finds the entry in the
    // bar as well as the menu itself.
    m->menuAction()->setObjectName(name);
    return m;
  };
  // Connects the slot before returning the action, so anything a caller connects to it later runs
  // after that slot.
  auto item = [this](QMenu* m, const char* name, const char* text, auto slot) {
    QAction* action = m->addAction(QString::fromLatin1(text));
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };

  QMenu* file = menu("mnuFileS", "&File");
  item(file, "mnuFileStatus", "&Status", [this] { ShowStatus(); });
  // Exit from the menu does not ask, unlike closing the window, which goes through ConfirmExit.
  item(file, "mnuFileExit", "E&xit", [this] { ExitAtOnce(); });

  QMenu* sys = menu("mnuSys", "&System");
  m_large = item(sys, "mnuSysNovice", "&Large",
                 [this] { SetWindowMode(LAYOUT_LARGE); });
  m_narrow = item(sys, "mnuSysExperienced", "&Narrow",
                  [this] { SetWindowMode(LAYOUT_NARROW); });
  // The check marks follow the layout, not the click: a refused change
  // leaves them as they were.
  for (QAction* action : {m_large, m_narrow}) {
    action->setCheckable(true);
    // Qt has already toggled the clicked item, and slots run in the order they were connected:
    // SetWindowMode comes first, so m_layout holds the outcome by the time this one sets both
    // marks.
    connect(action, &QAction::triggered, this, [this] {
      m_large->setChecked(m_layout.large);
      m_narrow->setChecked(!m_layout.large);
    });
  }
  // LayoutMainWindow reads the layout from this mark, so it needs a value before the first layout.
  m_large->setChecked(true);
  item(sys, "mnuSysSettings", "&Settings", [this] { ShowSettings(); });
  flow::AddHistoryMenuItem(sys, this);
  flow::AddFlowStatusPaneMenuItem(sys, this, StepButtons());

  QMenu* tools = menu("mnuTools", "&Tools");
  item(tools, "mnuToolsImplementation", "&Implementation...",
       [] { ImplementationMenu(); });
  item(tools, "mnuToolsDownload", "&Download Cable...",
       [] { DownloadCableMenu(); });
  flow::AddExploreMenuItem(tools, this);
  tools->addSeparator()->setObjectName("mnuToolsSep1");
  flow::AddUpdateMenuItem(tools, this);
  item(tools, "mnuToolsRebuild", "&Rebuild and Compare...",
       [] { flow::RebuildAndCompare(); });
  flow::AddToolOutputMenuItems(tools, this);

  QMenu* help = menu("mnuHelp", "&Help");
  item(help, "mnuHelpContents", "&Contents", [] { ShowHelpContents(); });
  QAction* sep = help->addSeparator();
  sep->setObjectName("mnuHelpSep1");
  item(help, "mnuHelpAbout", "&About Orvane Flow Manager",
       [this] { ShowAbout(); });
}

// Measures the parts whose size depends on font and style, and converts them to the twips that the
// layout works in. Adding 0.5 before the cast rounds to the nearest whole twip.
MainWindowDesign FMMAIN::Design() const {
  MainWindowDesign design;
  design.twipsPerPixel = TwipsPerPixel(this);
  const double tpp = design.twipsPerPixel;
  design.menuBarHeight =
      static_cast<int>(menuBar()->sizeHint().height() * tpp + 0.5);
  design.picMainBorder = static_cast<int>(m_picMain->frameWidth() * tpp + 0.5);
  // One line of text, its frame and a little room.
  const int line = fontMetrics().height() + 8;
  // With a font 16 pixels high, line is 24, which at 15 twips per pixel makes 360.
  design.picMsgHeight = static_cast<int>(line * tpp + 0.5);
  return design;
}

void FMMAIN::ShowAtLoad() {
  // The flow starts with Design Entry, so does the keyboard focus.
  FlowButtonWidget(FlowButton::DesignEntry)->setFocus();
  show();
  // SetWindowMode can refuse, for instance if the window comes up maximized, and then arranges
  // nothing; the direct LayoutMainWindow call below places the controls in that case too.
  SetWindowMode(LAYOUT_LARGE);
  CenterForm(this);
  LayoutMainWindow();
  // The family hook reports only when it is called, so the button's first state is taken from the
  // project's present family.
  FlowButtonWidget(FlowButton::Download)
      ->setEnabled(DownloadAllowed(ProjectStatus(STATUS_FAMILY)));
  // Beside the chart, once the chart has its place.
  flow::ShowFlowStatusPane();
}

void FMMAIN::SetWindowMode(int mode) {
  // A minimized, maximized or full-screen window does not count as normal; WindowModeChangeAllowed
  // decides whether the change may go on.
  const bool normal = !isMinimized() && !isMaximized() && !isFullScreen();
  if (!WindowModeChangeAllowed(normal)) {
    m_large->setChecked(m_layout.large);
    m_narrow->setChecked(!m_layout.large);
    return;
  }
  // The marks are set before the layout because LayoutMainWindow takes the wanted mode from
  // m_large and not from an argument.
  m_large->setChecked(mode == LAYOUT_LARGE);
  m_narrow->setChecked(mode != LAYOUT_LARGE);
  LayoutMainWindow();
}

void FMMAIN::LayoutMainWindow() {
  const MainWindowDesign design = Design();
  const double tpp = design.twipsPerPixel;
  // The namespace is needed, as the plain name would find this member function. m_layout is filled
  // before the resize below, because the resize event leads to PlaceMessageArea, which reads it.
  m_layout = kelt::LayoutMainWindow(m_large->isChecked(), design);

  resize(
      ToQRect({0, 0, m_layout.windowWidth, m_layout.windowHeight}, tpp).size());
  m_picMain->setGeometry(ToQRect(m_layout.picMain, tpp));
  // Called here as well as from resizeEvent, since a resize to the size the window already has
  // sends no event.
  PlaceMessageArea();

  // Layout positions count from inside the panel's frame, but child widgets are placed from its
  // outer corner, so the frame's width is added.
  const QPoint origin = m_picMain->contentsRect().topLeft();
  for (int i = 0; i < kFlowButtonCount; ++i) {
    const auto button = static_cast<FlowButton>(i);
    m_buttons[Index(button)]->setGeometry(
        ToQRect(m_layout.buttons[Index(button)], tpp, origin));
    QLabel* label = m_labels[Index(button)];
    // Labels that the layout hides keep their old geometry and get a new one when they are shown
    // again.
    if (m_layout.labelsVisible)
      label->setGeometry(ToQRect(m_layout.labels[Index(button)], tpp, origin));
    label->setVisible(m_layout.labelsVisible);
  }
  m_picMain->SetArrows(m_layout.arrows);
}

void FMMAIN::PlaceMessageArea() {
  // picMsg stays at the bottom and, like picMain, spans the window; the
  // message line is as wide as it.
  QWidget* central = centralWidget();
  const double tpp = TwipsPerPixel(this);
  // A resize can arrive before the first layout, while the stored height is still zero; the height
  // is then worked out afresh from the font.
  const int twips = m_layout.picMsg.height > 0 ? m_layout.picMsg.height
                                               : Design().picMsgHeight;
  // Back to pixels: 360 twips at 15 per pixel are 24.
  const int height = static_cast<int>(twips / tpp + 0.5);
  m_picMsg->setGeometry(0, central->height() - height, central->width(),
                        height);
  // Only the width follows the window; the chart keeps the height its layout gave it.
  m_picMain->resize(central->width(), m_picMain->height());
  m_lblMsg->setGeometry(m_picMsg->contentsRect().left() + 2,
                        m_picMsg->contentsRect().top(), m_picMsg->width(),
                        m_picMsg->contentsRect().height());
}

void FMMAIN::resizeEvent(QResizeEvent* event) {
  // The base class arranges the central widget first, and PlaceMessageArea then measures it.
  QMainWindow::resizeEvent(event);
  PlaceMessageArea();
}

// Sets the two simulation and two waveform buttons. Download is left alone, as it follows the
// device family through the family hook.
void FMMAIN::ApplyFlowButtons(const FlowButtonStates& states) {
  FlowButtonWidget(FlowButton::FunctionalSimulation)
      ->setEnabled(states.functionalSimulation);
  FlowButtonWidget(FlowButton::FunctionalWaveform)
      ->setEnabled(states.functionalWaveform);
  FlowButtonWidget(FlowButton::TimingSimulation)
      ->setEnabled(states.timingSimulation);
  FlowButtonWidget(FlowButton::TimingWaveform)
      ->setEnabled(states.timingWaveform);
}

QToolButton* FMMAIN::FlowButtonWidget(FlowButton button) const {
  return m_buttons[Index(button)];
}

QLabel* FMMAIN::CaptionLabel(FlowButton button) const {
  return m_labels[Index(button)];
}

// close runs closeEvent before it returns, so m_leaving then tells whether the exit was confirmed.
// It is cleared first so that an earlier answer is not taken for this one.
bool FMMAIN::RequestClose() {
  m_leaving = false;
  close();
  return m_leaving;
}

void FMMAIN::closeEvent(QCloseEvent* event) {
  // ExitAtOnce has already set m_leaving and called SetProgramEnding, so accepting the event is
  // enough.
  if (m_exitAtOnce) {
    event->accept();
    return;
  }
  if (!ConfirmExit()) {
    // Ignoring the event keeps the window open, and m_leaving stays as it was.
    event->ignore();
    return;
  }
  m_leaving = true;
  event->accept();
  // Leave even while another window (help, a running wait) is still open:
  // every wait returns and the event loop ends.
  SetProgramEnding();
}

// The flags are set before close, since closeEvent reads m_exitAtOnce while close is running.
// SetProgramEnding is called here because the early return in closeEvent skips the call there.
void FMMAIN::ExitAtOnce() {
  m_exitAtOnce = true;
  m_leaving = true;
  SetProgramEnding();
  close();
}

void FMMAIN::ShowStatus() {
  // The dialog is a local object, so it is gone when this method returns and the next call shows
  // freshly built contents.
  STAT01F dialog(this);
  ShowDialog(this, &dialog, true);
}

void FMMAIN::ShowSettings() {
  SETT01F dialog(this);
  ShowDialog(this, &dialog, true);
}

void FMMAIN::ShowAbout() {
  // Set before the dialog is made, because the constructor of FMABOUT reads it to decide whether
  // the OK button shows.
  SetAboutFromMenu(true);
  FMABOUT dialog(this);
  ShowDialog(this, &dialog, true);
}

} // namespace kelt
