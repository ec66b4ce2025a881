// The dialog SYNA01F "Synthesis Advanced Options", opened from SYNO01F. A
// thin form over SynthesisAdvancedDialog (SYNA01M); its OK stores into the
// process-wide record whatever SYNO01F does afterwards.
#pragma once

#include "synth/SYNA01M.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace kelt {

class SYNA01F : public QDialog {
  Q_OBJECT
public:
  // Loads the options from SynthesisAdvancedOptions() and centres itself.
  explicit SYNA01F(QWidget* parent);

  const SynthesisAdvancedDialog& State() const { return m_state; }

private:
  void Pull();
  void Push();

  SynthesisAdvancedDialog m_state;
  bool m_pushing = false;
  QCheckBox* m_vhdl_only = nullptr;
  QCheckBox* m_rem_redundant = nullptr;
  QCheckBox* m_ignore_time = nullptr;
  QLineEdit* m_ent_name = nullptr;
  QLineEdit* m_oper_pkg = nullptr;
  QLineEdit* m_oper_process = nullptr;
  QLineEdit* m_oper_temp = nullptr;
  QLineEdit* m_oper_volt = nullptr;
  QRadioButton* m_hierarchy[5] = {};
  QLineEdit* m_iter_count = nullptr;
  QScrollBar* m_iter_slider = nullptr;
};

} // namespace kelt
