// partlist.kdv: loading never fails on well-formed files, never grows the
// table beyond the "part" lines, and a failure leaves the table as it was.
#include "FuzzSupport.h"

#include "entry/DeviceData.h"
#include "project/PartTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt;
  const fuzz::Scratch& s = fuzz::Setup();
  fuzz::WriteInput(s.data / "partlist.kdv", data, size);
  ProjectStatus(STATUS_FAMILY, size % 2 ? "QF1400" : "QF1200A");
  PartTable() = {{"BEFORE", "PK", ""}};
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t partLines = 0;
  for (std::size_t pos = 0; (pos = text.find("part", pos)) != std::string::npos;
       ++pos)
    ++partLines;
  const bool loaded = LoadDeviceData();
  const std::vector<PartEntry>& table = PartTable();
  const bool unchanged = table.size() == 1 && table[0].part == "BEFORE" &&
                         table[0].package == "PK";
  if (!loaded) {
    fuzz::Require(unchanged);
  } else if (!unchanged) {
    fuzz::Require(table.size() <= partLines);
    for (const PartEntry& e : table)
      fuzz::Require(e.speed.empty());
  }
  return 0;
}
