#include "PartTable.h"

#include <utility>

namespace kelt {
namespace {

PartTableLoader& Loader() {
  static PartTableLoader loader;
  return loader;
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
  LoadFailed() = false;
  if (Loader())
    Loader()();
}

void SetPartTableLoadFailed() {
  LoadFailed() = true;
}

bool PartTableLoadFailed() {
  return LoadFailed();
}

} // namespace kelt
