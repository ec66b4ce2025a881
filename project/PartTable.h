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

// Where the Speed list takes the grades of an entry without a speed: the
// device-data reader installs the device table's grades. Without a source
// such an entry offers its blank speed.
using SpeedGradeSource = std::function<std::vector<std::string>(
    const std::string& part, const std::string& package)>;
void SetSpeedGradeSource(SpeedGradeSource source);
// The source's grades of a part and package; none without a source.
std::vector<std::string> SpeedGradesOf(const std::string& part,
                                       const std::string& package);

// A loader that could not fill the table says so here; the flag is cleared
// by every reload, so it tells whether the last one failed.
void SetPartTableLoadFailed();
bool PartTableLoadFailed();

} // namespace kelt
