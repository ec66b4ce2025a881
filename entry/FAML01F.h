// The Select Family dialog: seven family options in two rows, OK, Cancel and
// Help. Its rules live in FamilySelection (logic); the form mirrors a
// FamilyDialogState into its options and back.
#pragma once

#include "entry/FamilySelection.h"

#include <QDialog>

#include <array>

class QRadioButton;

namespace kelt {

class FAML01F : public QDialog {
  Q_OBJECT
public:
  explicit FAML01F(QWidget* parent = nullptr);

  // Shows the state: the selected option and whether QF1810 is enabled.
  void Load(const FamilyDialogState& state);
  // The option selected now (first checked in index order).
  FamilyDialogState State() const;

  QRadioButton* Option(int index) const {
    return m_options.at(static_cast<std::size_t>(index));
  }

private:
  std::array<QRadioButton*, 7> m_options{};
  bool m_epldEnabled = true;
};

// Installs the runner that shows FAML01F modally over the given parent for
// SelectFamily (the main window passes itself).
void InstallFamilyDialog(QWidget* parent);

} // namespace kelt
