// The options dialog the implementation dialog's Implementation Options
// button opens: the EPLD options QRVW02F for QF1700, the FPGA options
// QRVW01F for every other family.
#pragma once

#include <string>

class QWidget;

namespace kelt {

// Shows the family's options dialog modally over the parent.
void ShowImplementationOptions(QWidget* parent, const std::string& family);

} // namespace kelt
