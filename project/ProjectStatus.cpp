/*
 * Holds eight text entries and two change hooks in one table, built at the first call and shared
 * by the whole process. A write stores the text first and then calls the hook of that key, so a
 * hook that reads the table sees the new value.
 */
#include "ProjectStatus.h"

#include <array>
#include <utility>

namespace kelt {
namespace {

struct StatusTable {
  std::array<std::string, 8> entries;
  DesignNameHook designNameHook;
  FamilyHook familyHook;
};

StatusTable& Table() {
  static StatusTable table;
  return table;
}

} // namespace

std::string ProjectStatus(int key, const std::string& value) {
  StatusTable& table = Table();
  if (key < 0 || key >= static_cast<int>(table.entries.size()))
    return {};
  std::string& entry = table.entries[static_cast<std::size_t>(key)];
  if (value.empty())
    return entry;
  entry = value == STATUS_RESET ? std::string() : value;
  if (key == STATUS_DESIGN_NAME && table.designNameHook) {
    // The hook may read the table itself; hand it a copy.
    const std::string current = entry;
    // Returning the copy gives the caller its own text even if the hook writes this entry again.
    table.designNameHook(current);
    return current;
  }
  if (key == STATUS_FAMILY && table.familyHook) {
    const std::string current = entry;
    table.familyHook(current);
    return current;
  }
  return entry;
}

void SetDesignNameHook(DesignNameHook hook) {
  Table().designNameHook = std::move(hook);
}

void SetFamilyHook(FamilyHook hook) {
  Table().familyHook = std::move(hook);
}

} // namespace kelt
