// Opening the family's implementation options dialog.
#include "ImplementationOptionsDialogs.h"

#include "implement/QRVW01F.h"
#include "implement/QRVW02F.h"
#include "ui/WindowUtilities.h"

namespace kelt {

void ShowImplementationOptions(QWidget* parent, const std::string& family) {
  // Over the implementation dialog that asks for it.
  if (family == "QF1700") {
    QRVW02F dialog(parent);
    ShowDialog(parent, &dialog);
  } else {
    QRVW01F dialog(parent);
    ShowDialog(parent, &dialog);
  }
}

} // namespace kelt
