// The Settings dialog: the verification report built at start-up, to read,
// scroll, select and copy, but not to edit.
#pragma once

#include <QDialog>

namespace kelt {

class SETT01F : public QDialog {
  Q_OBJECT
public:
  explicit SETT01F(QWidget* parent = nullptr);
};

} // namespace kelt
