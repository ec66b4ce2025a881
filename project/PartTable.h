// The part table: part, package and speed of every device of the current
// family, filled from the vendor's device data. The device-data reader
// installs the loader that fills it; FillPartList reloads through it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelt {

struct PartEntry {
  std::string part;
  std::string package;
  std::string speed;
};

std::vector<PartEntry>& PartTable();

using PartTableLoader = std::function<void()>;
void SetPartTableLoader(PartTableLoader loader);
// Runs the installed loader; without one the table stays as it is.
void ReloadPartTable();

// A loader that could not fill the table says so here; the flag is cleared
// by every reload, so it tells whether the last one failed.
void SetPartTableLoadFailed();
bool PartTableLoadFailed();

} // namespace kelt
