/*
 * Fills three dependent lists from the shared part table: the selected part narrows the packages,
 * and part and package together narrow the speeds. FillPartList reloads the table while the other
 * two read it as it stands, so parts come first, then packages, then speeds. Each fill selects the
 * first entry, or none when the list is empty, and the next fill reads that selection through
 * Text().
 */
#include "DeviceLists.h"

#include "PartTable.h"
#include "ProjectSetup.h"
#include "core/FileLayer.h"

#include <unordered_set>

namespace kelt {
namespace {

void Fill(ListBox& list, std::vector<std::string> items) {
  list.items = std::move(items);
  list.selected = list.items.empty() ? -1 : 0;
}

// Speed entries as the list routine keeps them: a 10-character text field
// and its numeric value, sorted on the value.
struct SpeedEntry {
  std::string text;
  int value = 0;
};

} // namespace

std::string ListBox::Text() const {
  // The upper bound matters when a caller has replaced items but left an old selection behind.
  if (selected < 0 || selected >= static_cast<int>(items.size()))
    return {};
  return items[static_cast<std::size_t>(selected)];
}

void FillPartList(ListBox& partList) {
  ReloadPartTable();
  std::unordered_set<std::string> seen;
  std::vector<std::string> parts;
  for (const PartEntry& entry : PartTable())
    if (seen.insert(entry.part).second)
      parts.push_back(entry.part);
  Fill(partList, std::move(parts));
}

void FillPackageList(ListBox& packageList, const ListBox& partList) {
  const std::string part = RTrim(partList.Text());
  std::unordered_set<std::string> seen;
  std::vector<std::string> packages;
  for (const PartEntry& entry : PartTable())
    if (entry.part == part && seen.insert(entry.package).second)
      packages.push_back(entry.package);
  Fill(packageList, std::move(packages));
}

void FillSpeedList(const ListBox& packageList, const ListBox& partList,
                   ListBox& speedList) {
  const std::string part = RTrim(partList.Text());
  const std::string package = RTrim(packageList.Text());
  std::unordered_set<std::string> seen;
  std::vector<SpeedEntry> speeds;
  const auto collect = [&](const std::string& speed) {
    // Duplicates are judged on the full speed text, and the value is taken from it too, before the
    // field is cut or padded to 10 characters. RTrim removes the padding again when the list is
    // filled.
    if (!seen.insert(speed).second)
      return;
    std::string field = speed.substr(0, 10);
    field.resize(10, ' ');
    speeds.push_back({field, DigitsToInt(speed)});
  };
  // An entry without a speed offers the device table's grades, once.
  bool asked = false;
  std::vector<std::string> grades;
  for (const PartEntry& entry : PartTable()) {
    if (entry.part != part || entry.package != package)
      continue;
    if (!entry.speed.empty()) {
      collect(entry.speed);
      continue;
    }
    // Part and package are fixed for the whole loop, so one query serves all entries with a blank
    // speed.
    if (!asked) {
      asked = true;
      grades = SpeedGradesOf(part, package);
    }
    if (grades.empty())
      collect(entry.speed);
    for (const std::string& grade : grades)
      collect(grade);
  }
  // Emptied before the early return, so speeds of an earlier part or package do not linger when
  // nothing matches.
  speedList.items.clear();
  speedList.selected = -1;
  if (speeds.empty())
    return;
  // Sorting on the number puts 7 before 10, which text order would reverse.
  SortT<SpeedEntry>(speeds, 0, speeds.size(), 0,
                    [](const SpeedEntry& s) { return s.value; });
  std::vector<std::string> texts;
  texts.reserve(speeds.size());
  for (const SpeedEntry& speed : speeds)
    texts.push_back(RTrim(speed.text));
  Fill(speedList, std::move(texts));
}

void SelectListText(ListBox& list, const std::string& text) {
  // The old selection goes even when nothing matches. The comparison is exact, including case, and
  // the first equal entry wins.
  list.selected = -1;
  if (text.empty())
    return;
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    if (list.items[i] == text) {
      list.selected = static_cast<int>(i);
      return;
    }
  }
}

} // namespace kelt
