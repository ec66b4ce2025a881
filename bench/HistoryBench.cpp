// The History window on a run record of a million runs: how long it takes
// to open (count and first page read, table filled), how long a page turn
// and a change of filter take, and the process's resident memory while the
// filters are changed again and again. The newest runs have command lines
// of 100 kB, the case that used to take many seconds and grow the memory.
//
//   kelt_history_bench [runs] [long-commands] [refilters]
//
// Runs offscreen; prints one line per figure.
#include "HistoryFill.h"

#include "flow/HIST01F.h"
#include "record/RunRecord.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Resident set size in kB, from /proc.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::atol(line.c_str() + 6);
  return -1;
}

double MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now() - start)
      .count();
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
  const int longCommands = argc > 2 ? std::atoi(argv[2]) : 2000;
  const int refilters = argc > 3 ? std::atoi(argv[3]) : 30;
  QTemporaryDir dir;
  const std::string path =
      QDir(dir.path()).filePath("kelthist.db").toStdString();

  auto start = std::chrono::steady_clock::now();
  FillHistory(path, runs, longCommands, 100'000);
  std::printf("fill: %d runs (%d of 100 kB commands) in %.0f ms\n", runs,
              longCommands, MillisSince(start));

  kelt::flow::RunRecord record;
  start = std::chrono::steady_clock::now();
  if (!record.Open(path)) {
    std::fprintf(stderr, "%s\n", record.Error().c_str());
    return 1;
  }
  std::printf("first open of the record (indexes made): %.0f ms\n",
              MillisSince(start));
  record.Close();
  record.Open(path);

  const long before = ResidentKb();
  start = std::chrono::steady_clock::now();
  auto* window = new kelt::flow::HIST01F(record);
  window->show();
  QApplication::processEvents();
  std::printf("open History: %.0f ms, %lld runs counted\n", MillisSince(start),
              static_cast<long long>(window->Total()));
  const long opened = ResidentKb();

  auto* older = window->findChild<QPushButton*>("cmdOlder");
  start = std::chrono::steady_clock::now();
  older->click();
  QApplication::processEvents();
  std::printf("next page: %.0f ms\n", MillisSince(start));

  auto* step = window->findChild<QComboBox*>("cmbStep");
  auto* result = window->findChild<QComboBox*>("cmbResult");
  double slowest = 0;
  long highest = opened;
  for (int i = 0; i < refilters; ++i) {
    start = std::chrono::steady_clock::now();
    step->setCurrentIndex(i % step->count());
    result->setCurrentIndex((i / step->count()) % result->count());
    QApplication::processEvents();
    const double took = MillisSince(start);
    if (std::getenv("KELT_BENCH_VERBOSE") != nullptr)
      std::printf("  %s / %s: %.0f ms\n",
                  step->currentText().toLocal8Bit().constData(),
                  result->currentText().toLocal8Bit().constData(), took);
    slowest = std::max(slowest, took);
    highest = std::max(highest, ResidentKb());
  }
  step->setCurrentIndex(0);
  result->setCurrentIndex(0);
  QApplication::processEvents();
  std::printf("refilter x%d: slowest %.0f ms\n", refilters, slowest);
  std::printf("resident memory: %ld kB before, %ld kB open, %ld kB highest "
              "while refiltering, %ld kB after\n",
              before, opened, highest, ResidentKb());
  delete window;
  return 0;
}
