// ZPF.PRO: the family rewrite keeps every other line and its order, and
// replaces the first "Family" line or appends one.
#include "FuzzSupport.h"

#include "entry/FamilySelection.h"
#include "project/ProfileLines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt;
  const fuzz::Scratch& s = fuzz::Setup();
  fuzz::WriteInput(s.project / "ZPF.PRO", data, size);
  ProjectStatus(STATUS_FAMILY, "QF1520");
  fuzz::Require(ModifyZPFPROFILE());
  ProfileLines expected =
      SplitProfileLines(std::string(reinterpret_cast<const char*>(data), size));
  bool replaced = false;
  for (std::string& line : expected) {
    if (line.find("Family") != std::string::npos) {
      line = "Family QF1520";
      replaced = true;
      break;
    }
  }
  if (!replaced)
    expected.push_back("Family QF1520");
  fuzz::Require(fuzz::ReadAll(s.project / "ZPF.PRO") ==
                JoinProfileLines(expected));
  return 0;
}
