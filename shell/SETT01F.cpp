// Settings dialog form.
#include "SETT01F.h"

#include "ShellDialogs.h"
#include "core/VerificationReport.h"
#include "platform/DisplayText.h"
#include "ui/WindowUtilities.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelt {

// Builds the whole dialog in its constructor: a heading, the report in a fixed-pitch text box and
// an OK button that accepts. The report is fetched once here, so an open dialog does not follow
// later changes to it. The widgets are children of the dialog, which deletes them.
SETT01F::SETT01F(QWidget* parent) : QDialog(parent) {
  setObjectName("SETT01F");
  setWindowTitle("Corvat Quillon Settings");
  auto* column = new QVBoxLayout(this);

  auto* heading = new QLabel(" CORVAT QUILLON ENVIRONMENT DATA:", this);
  heading->setObjectName("lblSettings");
  column->addWidget(heading);

  auto* text = new QPlainTextEdit(this);
  text->setObjectName("txtSettings");
  text->setAccessibleName(heading->text().trimmed());
  // The report's lines are laid out with blanks.
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setPlainText(ToDisplay(ReportForDisplay(VerificationReportText())));
  // Read-only keeps scrolling, selecting and copying and drops every key
  // that would change the text.
  text->setReadOnly(true);
  // Comes after setReadOnly, which sets interaction flags of its own and would replace these.
  text->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                Qt::TextSelectableByKeyboard);
  // Measured after the fixed font is set, so that 82 columns and 20 lines are counted in that
  // font.
  text->setMinimumSize(text->fontMetrics().averageCharWidth() * 82,
                       text->fontMetrics().lineSpacing() * 20);
  column->addWidget(text);
  heading->setBuddy(text);

  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  ok->setAccessibleName("OK");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  column->addWidget(ok, 0, Qt::AlignCenter);

  // Sizing comes first, so that the form is centred at its final size.
  adjustSize();
  CenterForm(this);
}

} // namespace kelt
