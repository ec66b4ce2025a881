// Opening the family's implementation options dialog.
#include "ImplementationOptionsDialogs.h"

#include "core/ErrorReporting.h"

namespace kelt {

void ShowImplementationOptions(QWidget* /*parent*/, const std::string& family) {
  FeatureStatus(family == "QF1700" ? "EPLD Options" : "Implementation Options");
}

} // namespace kelt
