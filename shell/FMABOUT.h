// The About box: logo, version and the product's description. Opened from
// the Help menu it has an OK button; as the start-up splash it has none.
#pragma once

#include <QDialog>

namespace kelt {

class FMABOUT : public QDialog {
  Q_OBJECT
public:
  explicit FMABOUT(QWidget* parent = nullptr);
};

} // namespace kelt
