// The dialog SYNO01F "Synthesis Options". A thin form: it mirrors a
// SynthesisOptionsDialog (SYNO01M) into its controls and hands every event
// to the logic; OK stores into the process-wide record, Cancel does not.
#pragma once

#include "synth/SYNO01M.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace kelt {

class SYNO01F : public QDialog {
  Q_OBJECT
public:
  // Loads the options from SynthesisOptions() and centres itself.
  explicit SYNO01F(QWidget* parent);

  const SynthesisOptionsDialog& State() const { return m_state; }

private:
  void Pull();
  void Push();
  void OpenAdvanced();

  SynthesisOptionsDialog m_state;
  bool m_pushing = false;
  QRadioButton* m_optimization[3] = {};
  QRadioButton* m_cpu[3] = {};
  QRadioButton* m_collapsing[4] = {};
  QCheckBox* m_del_check = nullptr;
  QLineEdit* m_del_value = nullptr;
  QScrollBar* m_del_scroll = nullptr;
  QCheckBox* m_tgt_sch = nullptr;
  QCheckBox* m_xil_iopad = nullptr;
  QCheckBox* m_xil_vlpack = nullptr;
};

} // namespace kelt
