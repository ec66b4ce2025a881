/*
 * Keeps the process-wide part table, its installable loader and grade source, and a load-failure
 * flag, each in a function-local static that is created on first use.
 */
#include "PartTable.h"

#include <utility>

namespace kelt {
namespace {

PartTableLoader& Loader() {
  static PartTableLoader loader;
  return loader;
}

SpeedGradeSource& GradeSource() {
  static SpeedGradeSource source;
  return source;
}

bool& LoadFailed() {
  static bool failed = false;
  return failed;
}

} // namespace

std::vector<PartEntry>& PartTable() {
  static std::vector<PartEntry> table;
  return table;
}

void SetPartTableLoader(PartTableLoader loader) {
  Loader() = std::move(loader);
}

void ReloadPartTable() {
  // The flag is cleared before the loader runs because the loader itself reports failure through
  // SetPartTableLoadFailed; clearing it afterwards would erase that report.
  LoadFailed() = false;
  if (Loader())
    Loader()();
}

void SetSpeedGradeSource(SpeedGradeSource source) {
  GradeSource() = std::move(source);
}

std::vector<std::string> SpeedGradesOf(const std::string& part,
                                       const std::string& package) {
  return GradeSource() ? GradeSource()(part, package)
                       : std::vector<std::string>();
}

void SetPartTableLoadFailed() {
  LoadFailed() = true;
}

bool PartTableLoadFailed() {
  return LoadFailed();
}

} // namespace kelt
