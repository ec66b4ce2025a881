// The vendor library check run before the family dialog.
#include "VendorLibraryCheck.h"

#include "core/Environment.h"
#include "core/FileLayer.h"
#include "core/UserPort.h"

namespace kelt {

bool VendorLibraryCheck() {
  // Read now, not at start-up: but setting KDEV later does not help when
  // start-up found no library directory.
  if (UpperCase(EnvironmentValue("KDEV")).empty()) {
    ShowBox("Corvat Environment variable, $KDEV is not set.", Icon::Information,
            Buttons::Ok, "");
    return false;
  }
  if (KdevLibraryDirectory().empty()) {
    ShowBox("Unable to locate Corvat Libraries using $KDEV\\unified\n\r"
            "Please use Librix Library Manager to add Corvat libraries.",
            Icon::Information, Buttons::Ok, "");
    return false;
  }
  return true;
}

} // namespace kelt
