// The Status dialog: the current project, design and device.
#pragma once

#include <QDialog>

class QLabel;

namespace kelt {

class STAT01F : public QDialog {
  Q_OBJECT
public:
  explicit STAT01F(QWidget* parent = nullptr);
};

} // namespace kelt
