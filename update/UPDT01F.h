// The plan of Tools, "Bring Up to Date": each step of the design with
// "run" or "skip" and why, and the Run and Cancel buttons.
#pragma once

#include "flow/ContentJudge.h"

#include <QDialog>

#include <vector>

class QMenu;
class QTableWidget;

namespace kelt::flow {

class UPDT01F final : public QDialog {
  Q_OBJECT
public:
  explicit UPDT01F(const std::vector<PlannedStep>& plan,
                   QWidget* parent = nullptr);

private:
  QTableWidget* m_plan = nullptr;
};

// Adds "Bring Up to Date" (Ctrl+U) and the per-user switch "Keep Option
// Choices" to the menu, and installs the plan dialog over the parent window.
void AddUpdateMenuItem(QMenu* menu, QWidget* parent);

} // namespace kelt::flow
