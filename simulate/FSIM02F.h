// The part selection dialog FSIM02F ("Package Selection"): Part, Package and
// Speed lists over the part table; its rules are in FSIM02M.
#pragma once

#include "simulate/FSIM02M.h"

#include <QDialog>

class QComboBox;

namespace kelt {

class FSIM02F : public QDialog {
  Q_OBJECT
public:
  // Fills the lists (LoadPartSelection) and centres itself.
  explicit FSIM02F(QWidget* parent = nullptr);

  const PartSelectionState& State() const { return m_state; }

private:
  // Which lists the widgets take over from the state.
  enum class Lists { All, PackagesAndSpeeds, Speeds };
  void Push(Lists lists);
  void Accept();

  PartSelectionState m_state;
  QComboBox* m_cmbPart = nullptr;
  QComboBox* m_cmbPackage = nullptr;
  QComboBox* m_cmbSpeed = nullptr;
  bool m_pushing = false;
};

} // namespace kelt
