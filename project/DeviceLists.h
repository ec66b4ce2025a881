// The Part, Package and Speed lists of the implementation and simulation
// part-selection dialogs, as plain list state that the forms mirror into
// their combo boxes.
#pragma once

#include <string>
#include <vector>

namespace kelt {

struct ListBox {
  std::vector<std::string> items;
  int selected = -1; // -1: no entry selected

  // The selected entry's text, "" when none is selected.
  std::string Text() const;
};

// Reloads the part table, then lists each part once in table order.
void FillPartList(ListBox& partList);
// Packages of the selected part, each once in table order.
void FillPackageList(ListBox& packageList, const ListBox& partList);
// Speeds of the selected part and package, each once, sorted by value.
void FillSpeedList(const ListBox& packageList, const ListBox& partList,
                   ListBox& speedList);
// Selects the entry equal to the text, or none.
void SelectListText(ListBox& list, const std::string& text);

} // namespace kelt
