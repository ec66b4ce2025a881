#include "PartTable.h"

#include <utility>

namespace kelt {
namespace {

PartTableLoader& Loader() {
  static PartTableLoader loader;
  return loader;
}

} // namespace

std::vector<PartEntry>& PartTable() {
  static std::vector<PartEntry> table;
  return table;
}

void SetPartTableLoader(PartTableLoader loader) {
  Loader() = std::move(loader);
}

bool ReloadPartTable() {
  return !Loader() || Loader()();
}

} // namespace kelt
