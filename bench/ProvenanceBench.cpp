// The two costs of the statements on a large project, measured in the
// program's own set-up (bench/provenance-bench.sh makes the project and
// runs this beside sha256sum):
//   provenance_bench statement PROJECT DESIGN STEP PRODUCT RUNS
//     the median time of writing the step's statement at its end, from the
//     facts its last good run left in the run record: every input unchanged,
//     so every digest comes from those facts and no input is read;
//   provenance_bench digest LISTFILE RUNS
//     the median time of taking both digests (XXH3 and SHA-256) of every
//     file named in LISTFILE (one a line) as a run does when all are new.
// Each prints one line "<ms> ms", the median; the files are expected in the
// page cache, as the script reads them first.
#include "app/InstallModules.h"
#include "cli/ConsoleUserPort.h"
#include "cli/HeadlessLauncher.h"
#include "cli/HeadlessRun.h"
#include "core/UserPort.h"
#include "flow/FlowMonitor.h"
#include "flow/StepEndHook.h"
#include "platform/ProcessLauncher.h"
#include "provenance/StatementFile.h"
#include "record/ContentFacts.h"
#include "record/RunRecord.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int Statement(const std::string& project, const std::string& design,
              const std::string& step, const std::string& product, int runs) {
  kelt::cli::ConsoleUserPort userPort(kelt::Answer::No);
  kelt::SetUserPort(&userPort);
  kelt::ProcessLauncher processes;
  kelt::cli::HeadlessLauncher launcher(processes);
  kelt::SetLauncherPort(&launcher);
  kelt::InstallModules();
  if (kelt::cli::OpenHeadlessProject(project, design, "the bench") != 0)
    return 1;
  const kelt::flow::UpdateNode* node = nullptr;
  for (const kelt::flow::UpdateNode& n : kelt::flow::UpdateGraph())
    if (step == n.name)
      node = &n;
  kelt::flow::RunRecord record;
  if (node == nullptr ||
      !record.Open(project + "/" + kelt::flow::kRunRecordFileName)) {
    std::fprintf(stderr, "no step %s or no run record\n", step.c_str());
    return 1;
  }
  const kelt::flow::DesignFiles files = kelt::flow::CurrentDesignFiles();
  const std::optional<kelt::flow::StepFacts> facts =
      record.GoodFacts(files.designName, step);
  if (!facts) {
    std::fprintf(stderr, "no good run of %s\n", step.c_str());
    return 1;
  }
  const kelt::flow::StepEnd end{
      *node,
      files,
      *facts,
      kelt::flow::OwnRuns(
          *node, record.LastSession(files.designName, node->chartStep)),
      {project + "/" + product},
      true};
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    const std::string problem = kelt::provenance::WriteStatementAtEnd(end);
    times.push_back(Ms(start, Clock::now()));
    if (!problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "%zu inputs listed\n", facts->inputs.size());
  std::printf("%.1f ms\n", Median(times));
  kelt::flow::RemoveFlow();
  kelt::SetLauncherPort(nullptr);
  kelt::SetUserPort(nullptr);
  return 0;
}

int Digest(const std::string& list, int runs) {
  std::vector<std::string> paths;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      paths.push_back(line);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    std::vector<kelt::flow::FileFacts> facts;
    facts.reserve(paths.size());
    for (const std::string& p : paths)
      facts.push_back(kelt::flow::StatFacts(p));
    std::vector<kelt::flow::FileFacts*> toRead;
    for (kelt::flow::FileFacts& f : facts)
      toRead.push_back(&f);
    const Clock::time_point start = Clock::now();
    kelt::flow::DigestAll(toRead);
    times.push_back(Ms(start, Clock::now()));
    for (const kelt::flow::FileFacts& f : facts)
      if (!f.sha256) {
        std::fprintf(stderr, "%s was not digested\n", f.path.c_str());
        return 1;
      }
  }
  std::printf("%.1f ms\n", Median(times));
  return 0;
}

} // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("kelt-bench");
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 6 && a[0] == "statement")
    return Statement(a[1], a[2], a[3], a[4], std::stoi(a[5]));
  if (a.size() == 3 && a[0] == "digest")
    return Digest(a[1], std::stoi(a[2]));
  std::fputs("usage: provenance_bench statement PROJECT DESIGN STEP PRODUCT "
             "RUNS | digest LISTFILE RUNS\n",
             stderr);
  return 2;
}
