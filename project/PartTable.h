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

// A loader returns false when the device data could not be read (a missing
// file or a malformed line); the table then keeps what it had.
using PartTableLoader = std::function<bool()>;
void SetPartTableLoader(PartTableLoader loader);
// Runs the installed loader and returns its result; without one the table
// stays as it is and the result is true.
bool ReloadPartTable();

} // namespace kelt
