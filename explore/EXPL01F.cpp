// The exploration window's widgets.
#include "EXPL01F.h"

#include "flow/FlowMonitor.h"

#include "core/UserPort.h"
#include "implement/QRVW01M.h"
#include "project/ProjectIni.h"
#include "project/ProjectStatus.h"
#include "ui/WindowUtilities.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelt::flow {
namespace {

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

QSpinBox* Effort(const char* name, int value, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(kEffortMinimum, kEffortMaximum);
  box->setValue(value);
  return box;
}

QComboBox* SwitchBox(const char* name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItem(QString::fromLatin1(kNoSwitch));
  for (const std::string& s : SwitchNames())
    box->addItem(QString::fromStdString(s));
  return box;
}

// An item that sorts by its number where it has one.
QTableWidgetItem* Cell(const std::string& text, std::optional<double> number) {
  auto* item = new QTableWidgetItem;
  if (number)
    item->setData(Qt::DisplayRole, *number);
  else
    item->setText(QString::fromStdString(text));
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

} // namespace

EXPL01F::EXPL01F(std::string keltProgram, QWidget* parent)
    : QDialog(parent), m_program(std::move(keltProgram)) {
  setObjectName("EXPL01F");
  setWindowTitle(QString::fromLatin1(kExploreTitle));
  const std::string ini = ProjectIniPath();
  std::vector<SettingProblem> unusable;
  m_state = OpenExploreDialog(RememberedEngine(ini, &unusable));
  for (const SettingProblem& p : unusable) {
    m_unusable.push_back(p.key);
    m_unusableText += (m_unusableText.empty() ? "" : "\n") + p.text + ".";
    // Shown as written: the count line says why, and Start waits for a
    // licence text that can be used.
    if (p.key == "licenses")
      m_state.licenses = p.written;
  }
  m_openedState = m_state;
  if (!ReadFigureTable(ini, m_figures).empty())
    m_figures = DefaultFigureTable();

  auto* form = new QGridLayout;
  // A label whose mnemonic moves to its control.
  auto label = [this](const char* name, const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setObjectName(name);
    if (buddy != nullptr) {
      l->setBuddy(buddy);
      buddy->setAccessibleName(QString::fromLatin1(text).remove('&'));
    }
    return l;
  };
  m_placementFrom = Effort("intPlacementFrom", m_state.placementFrom, this);
  m_placementTo = Effort("intPlacementTo", m_state.placementTo, this);
  m_routingFrom = Effort("intRoutingFrom", m_state.routingFrom, this);
  m_routingTo = Effort("intRoutingTo", m_state.routingTo, this);
  form->addWidget(label("lblPlacement", "&Placement:", m_placementFrom), 0, 0);
  form->addWidget(m_placementFrom, 0, 1);
  form->addWidget(label("lblPlacementTo", "to", m_placementTo), 0, 2);
  form->addWidget(m_placementTo, 0, 3);
  form->addWidget(label("lblRouting", "&Routing:", m_routingFrom), 1, 0);
  form->addWidget(m_routingFrom, 1, 1);
  form->addWidget(label("lblRoutingTo", "to", m_routingTo), 1, 2);
  form->addWidget(m_routingTo, 1, 3);
  m_switch1 = SwitchBox("cmbSwitch1", this);
  m_switch2 = SwitchBox("cmbSwitch2", this);
  form->addWidget(label("lblSwitches", "S&witches on and off:", m_switch1), 2,
                  0);
  form->addWidget(m_switch1, 2, 1, 1, 2);
  form->addWidget(m_switch2, 2, 3, 1, 2);

  m_placementTo->setAccessibleName("Placement to");
  m_routingTo->setAccessibleName("Routing to");
  m_switch2->setAccessibleName("Second switch");

  m_engine = new QComboBox(this);
  m_engine->setObjectName("cmbEngine");
  m_engine->addItems({"local", "slurm"});
  m_engine->setCurrentText(QString::fromStdString(m_state.engine));
  m_slots = new QSpinBox(this);
  m_slots->setObjectName("intSlots");
  m_slots->setRange(0, 1024);
  m_slots->setSpecialValueText("cores");
  m_slots->setValue(m_state.slotCount);
  m_partition = new QLineEdit(QString::fromStdString(m_state.partition), this);
  m_partition->setObjectName("txtPartition");
  m_licenses = new QLineEdit(QString::fromStdString(m_state.licenses), this);
  m_licenses->setObjectName("txtLicenses");
  m_licenses->setPlaceholderText("qbuild:2");
  form->addWidget(label("lblEngine", "&Engine:", m_engine), 3, 0);
  form->addWidget(m_engine, 3, 1);
  form->addWidget(label("lblSlots", "At &once:", m_slots), 3, 2);
  form->addWidget(m_slots, 3, 3);
  form->addWidget(label("lblPartition", "P&artition:", m_partition), 4, 0);
  form->addWidget(m_partition, 4, 1);
  form->addWidget(label("lblLicenses", "&Licence:", m_licenses), 4, 2);
  form->addWidget(m_licenses, 4, 3);
  m_rank = new QComboBox(this);
  m_rank->setObjectName("cmbRank");
  for (const FigurePattern& f : m_figures.figures)
    m_rank->addItem(QString::fromStdString(f.name));
  m_rank->setCurrentIndex(m_figures.rank);
  form->addWidget(label("lblRank", "&Best by:", m_rank), 5, 0);
  form->addWidget(m_rank, 5, 1);

  m_count = new QLabel(this);
  m_count->setObjectName("lblCount");
  m_table = new QTableWidget(this);
  m_table->setObjectName("tblResults");
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->verticalHeader()->hide();
  m_table->setMinimumSize(640, 240);

  auto button = [this](const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(name);
    return b;
  };
  m_start = button("cmdStart", "&Start");
  m_stop = button("cmdStop", "S&top");
  m_adopt = button("cmdAdopt", "A&dopt");
  m_close = button("cmdClose", "&Close");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_start);
  buttons->addWidget(m_stop);
  buttons->addWidget(m_adopt);
  buttons->addStretch();
  buttons->addWidget(m_close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_count);
  layout->addWidget(m_table, 1);
  layout->addLayout(buttons);

  for (QSpinBox* box :
       {m_placementFrom, m_placementTo, m_routingFrom, m_routingTo, m_slots})
    connect(box, &QSpinBox::valueChanged, this, [this] { Refresh(); });
  for (QComboBox* box : {m_switch1, m_switch2, m_engine})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
  connect(m_rank, &QComboBox::currentIndexChanged, this, [this] {
    m_figures.rank = std::max(0, m_rank->currentIndex());
    FillTable();
  });
  for (QLineEdit* edit : {m_partition, m_licenses})
    connect(edit, &QLineEdit::textChanged, this, [this] { Refresh(); });
  connect(m_table, &QTableWidget::itemSelectionChanged, this,
          [this] { Refresh(); });
  connect(m_start, &QPushButton::clicked, this, [this] { Start(); });
  connect(m_stop, &QPushButton::clicked, this, [this] { Stop(); });
  connect(m_adopt, &QPushButton::clicked, this, [this] { Adopt(); });
  connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
  FillTable();
  Refresh();
}

EXPL01F::~EXPL01F() = default;

std::vector<VariantResult> EXPL01F::Results() const {
  return m_exploration ? m_exploration->Results()
                       : std::vector<VariantResult>{};
}

void EXPL01F::ReadControls() {
  m_state.placementFrom = m_placementFrom->value();
  m_state.placementTo = m_placementTo->value();
  m_state.routingFrom = m_routingFrom->value();
  m_state.routingTo = m_routingTo->value();
  m_state.switch1 = m_switch1->currentText().toStdString();
  m_state.switch2 = m_switch2->currentText().toStdString();
  m_state.engine = m_engine->currentText().toStdString();
  m_state.slotCount = m_slots->value();
  m_state.partition = m_partition->text().trimmed().toStdString();
  m_state.licenses = m_licenses->text().trimmed().toStdString();
  m_state.selectedVariant = 0;
  const int row = m_table->currentRow();
  if (row >= 0 && m_table->item(row, 0) != nullptr &&
      !m_table->selectedItems().isEmpty())
    m_state.selectedVariant =
        m_table->item(row, 0)->data(Qt::DisplayRole).toInt();
}

void EXPL01F::Refresh() {
  ReadControls();
  m_count->setText(QString::fromStdString(CountText(m_state)));
  const ExploreButtons b = Buttons(m_state, Results());
  m_start->setEnabled(b.start);
  m_stop->setEnabled(b.stop);
  m_adopt->setEnabled(b.adopt);
  m_close->setEnabled(b.close);
  for (QWidget* w : std::initializer_list<QWidget*>{
           m_placementFrom, m_placementTo, m_routingFrom, m_routingTo,
           m_switch1, m_switch2, m_engine, m_slots, m_partition, m_licenses})
    w->setEnabled(!m_state.running);
}

void EXPL01F::FillTable() {
  const std::vector<VariantResult> results = Results();
  QStringList header = {"Variant", "Options", "State", "Elapsed s"};
  for (const FigurePattern& f : m_figures.figures)
    header << QString::fromStdString(f.name);
  header << "Best";
  const int selected = m_state.selectedVariant;
  m_table->setSortingEnabled(false);
  m_table->clear();
  m_table->setColumnCount(header.size());
  m_table->setHorizontalHeaderLabels(header);
  m_table->setRowCount(static_cast<int>(results.size()));
  const int best = BestResult(results, m_figures);
  for (int row = 0; row < static_cast<int>(results.size()); ++row) {
    const VariantResult& r = results[row];
    int column = 0;
    m_table->setItem(row, column++, Cell({}, r.variant.number));
    m_table->setItem(row, column++, Cell(VariantText(r.variant), std::nullopt));
    std::string state = VariantStateText(r.progress.state);
    if (!r.progress.note.empty() && r.progress.state == VariantState::Failed)
      state += ": " + r.progress.note;
    m_table->setItem(row, column++, Cell(state, std::nullopt));
    const bool timed = VariantEnded(r.progress.state) &&
                       r.progress.started != RunClock::time_point{};
    m_table->setItem(
        row, column++,
        Cell({}, timed ? std::optional<double>(ElapsedSeconds(r.progress))
                       : std::nullopt));
    for (const auto& f : r.figures)
      m_table->setItem(row, column++, Cell({}, f));
    while (column < header.size() - 1)
      m_table->setItem(row, column++, Cell({}, std::nullopt));
    m_table->setItem(row, column,
                     Cell(row == best ? "best" : "", std::nullopt));
    if (row == best)
      for (int c = 0; c < header.size(); ++c) {
        QFont font = m_table->item(row, c)->font();
        font.setBold(true);
        m_table->item(row, c)->setFont(font);
      }
  }
  m_table->setSortingEnabled(true);
  for (int row = 0; row < m_table->rowCount(); ++row)
    if (m_table->item(row, 0)->data(Qt::DisplayRole).toInt() == selected &&
        selected != 0)
      m_table->selectRow(row);
  m_table->resizeColumnsToContents();
}

void EXPL01F::Start() {
  ReadControls();
  ExploreSetup setup;
  setup.project = Trimmed(ProjectStatus(STATUS_PROJECT));
  setup.design = Trimmed(ProjectStatus(STATUS_DESIGN_NAME));
  setup.family = Trimmed(ProjectStatus(STATUS_FAMILY));
  setup.keltProgram = m_program;
  setup.choice = DialogChoice(m_state);
  if (const std::string problem = DialogEngine(m_state, setup.engine);
      !problem.empty()) {
    ShowBox(problem, Icon::Exclamation, Buttons::Ok, kExploreTitle);
    return;
  }
  m_exploration = std::make_unique<Exploration>(setup);
  m_state.running = true;
  Refresh();
  std::string problem = m_exploration->Prepare();
  if (!problem.empty()) {
    m_state.running = false;
    m_exploration.reset();
    Refresh();
    ShowBox("The copies could not be made: " + problem +
                "\nThe project is unchanged.",
            Icon::Exclamation, Buttons::Ok, kExploreTitle);
    return;
  }
  FillTable();
  problem = m_exploration->Run([this] {
    FillTable();
    emit ProgressShown();
  });
  m_state.running = false;
  FillTable();
  Refresh();
  if (problem.empty())
    problem = m_exploration->ResultsProblem();
  if (!problem.empty()) {
    ShowBox(problem, Icon::Stop, Buttons::Ok, kExploreTitle);
    return;
  }
  if (!m_exploration->Stopped()) {
    // A setting KELT.INI holds that could not be used stays as written
    // unless the user chose it anew here.
    std::vector<std::string> leave;
    for (const std::string& key : m_unusable)
      if ((key == "slots" && m_state.slotCount == m_openedState.slotCount) ||
          (key == "licenses" && m_state.licenses == m_openedState.licenses))
        leave.push_back(key);
    RememberEngine(ProjectIniPath(), setup.engine, leave);
  }
}

void EXPL01F::reject() {
  if (!m_state.running)
    QDialog::reject();
}

void EXPL01F::Stop() {
  if (m_exploration)
    m_exploration->Stop();
}

void EXPL01F::Adopt() {
  ReadControls();
  if (!m_exploration || m_state.selectedVariant == 0)
    return;
  const ExploreSetup& setup = m_exploration->Setup();
  const std::string problem =
      AdoptVariant(setup.project, setup.design, m_state.selectedVariant);
  if (!problem.empty()) {
    ShowBox(problem, Icon::Exclamation, Buttons::Ok, kExploreTitle);
    return;
  }
  if (Monitor() != nullptr)
    Monitor()->Refresh();
  ShowBox("Variant " + std::to_string(m_state.selectedVariant) +
              " is now the project's implementation.",
          Icon::Information, Buttons::Ok, kExploreTitle);
}

void AddExploreMenuItem(QMenu* menu, QWidget* parent) {
  QAction* action = menu->addAction(QStringLiteral("&Explore..."));
  action->setObjectName("mnuToolsExplore");
  QObject::connect(action, &QAction::triggered, parent, [parent] {
    const std::string refusal =
        ExploreRefusal(ProjectStatus(STATUS_DESIGN_NAME),
                       Trimmed(ProjectStatus(STATUS_FAMILY)), IniFamilyType());
    if (!refusal.empty()) {
      ShowBox(refusal, Icon::Information, Buttons::Ok, kExploreTitle);
      return;
    }
    EXPL01F window(QCoreApplication::applicationFilePath().toStdString(),
                   parent);
    if (!window.UnusableSettings().empty())
      ShowBox(window.UnusableSettings() +
                  "\nIt is left as written; the window starts from the "
                  "defaults there.",
              Icon::Exclamation, Buttons::Ok, kExploreTitle);
    ShowDialog(parent, &window, true);
  });
}

} // namespace kelt::flow
