// Opening the family's implementation options dialog.
#include "ImplementationOptionsDialogs.h"

#include "implement/QRVW01F.h"
#include "implement/QRVW02F.h"

namespace kelt {

void ShowImplementationOptions(QWidget* parent, const std::string& family) {
  // Not ShowDialog: its guard is held by the implementation dialog.
  if (family == "QF1700") {
    QRVW02F dialog(parent);
    dialog.exec();
  } else {
    QRVW01F dialog(parent);
    dialog.exec();
  }
}

} // namespace kelt
