// The "What made this?" window form.
#include "WhatMadeThisDialog.h"

#include "flow/FlowMonitor.h"
#include "flow/WhatMadeThisHook.h"
#include "platform/DisplayText.h"
#include "ui/WindowUtilities.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelt::provenance {

// Lays out a finished answer as a window: the note if there is one, then for each statement a
// read-only text of its chain with the check's outcome below, and a Close button. The form
// computes nothing itself; WhatMadeStep has done the loading and checking before the constructor
// runs. InstallWhatMadeThisWindow ties the two together in the hook it sets.
WhatMadeThisDialog::WhatMadeThisDialog(const WhatMade& answer, QWidget* parent)
    : QDialog(parent) {
  setObjectName("WhatMadeThisDialog");
  setWindowTitle(ToDisplay(answer.title));
  auto* column = new QVBoxLayout(this);
  if (!answer.note.empty()) {
    auto* note = new QLabel(ToDisplay(answer.note), this);
    note->setObjectName("lblNote");
    note->setWordWrap(true);
    column->addWidget(note);
  }
  // One block per statement: its chain, then its check.
  int n = 0;
  // The counter n numbers the widgets of each block from 0, so the second statement has txtChain1
  // and lblCheck1.
  for (const MadeAnswer& made : answer.answers) {
    QString text;
    for (const std::string& line : made.lines)
      text += ToDisplay(line) + "\n";
    auto* chain = new QPlainTextEdit(text, this);
    chain->setObjectName(QStringLiteral("txtChain%1").arg(n));
    chain->setReadOnly(true);
    chain->setLineWrapMode(QPlainTextEdit::NoWrap);
    chain->setAccessibleName("What made it: " + ToDisplay(made.statement));
    // The stretch of 1 lets the chains share the spare height, while the labels keep to what their
    // text needs.
    column->addWidget(chain, 1);
    // Any status but 0 reads as failed, including 2, where a key or the statement itself was not
    // there to check with.
    const bool matches = made.check.status == 0;
    auto* check = new QLabel((matches ? QStringLiteral("Check: ")
                                      : QStringLiteral("Check failed: ")) +
                                 ToDisplay(made.check.message),
                             this);
    check->setObjectName(QStringLiteral("lblCheck%1").arg(n));
    check->setWordWrap(true);
    // The message can hold file names, which a label left to detect the format itself might take
    // for rich text.
    check->setTextFormat(Qt::PlainText);
    check->setAccessibleName(check->text());
    column->addWidget(check);
    ++n;
  }
  auto* close = new QPushButton("&Close", this);
  close->setObjectName("cmdClose");
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  column->addLayout(buttons);
  ShowBeside(this, QSize(720, answer.answers.size() > 1 ? 560 : 420));
}

void InstallWhatMadeThisWindow() {
  flow::SetWhatMadeThisHook(
      [](QWidget* parent, const flow::MadeQuestion& question) {
        // Without a monitor there is no run record, and WhatMadeStep then cannot match the
        // statement to the session asked about.
        flow::FlowMonitor* monitor = flow::Monitor();
        // The answer is a temporary that ends with this statement, so the constructor must copy
        // what it shows into the widgets and keep no reference.
        auto* dialog = new WhatMadeThisDialog(
            WhatMadeStep(question.design, question.step, question.session,
                         monitor != nullptr ? &monitor->Record() : nullptr),
            parent);
        // The dialog is shown without blocking and no pointer to it is kept, so closing it has to
        // free it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
      });
}

} // namespace kelt::provenance
