// About box form.
#include "FMABOUT.h"

#include "ShellDialogs.h"
#include "core/StartupHooks.h"
#include "ui/Pictures.h"
#include "ui/WindowUtilities.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace kelt {

// Builds the About box around its logo: the picture's size goes through AboutLayout, which gives
// the window size and the places of the text and button. The constructor reads AboutFromMenu, so
// that flag has to be set before the dialog is made.
FMABOUT::FMABOUT(QWidget* parent) : QDialog(parent) {
  setObjectName("FMABOUT");
  setWindowTitle("About Corvat Quillon");

  auto* logo = new QLabel(this);
  logo->setObjectName("picLogo");
  logo->setAccessibleName("Corvat Quillon");
  QPixmap picture(PicturePath("logo.png"));
  // The layout needs a real size, so a picture that fails to load is replaced by a white area of
  // the standard logo size.
  if (picture.isNull()) {
    picture = QPixmap(kLogoWidth, kLogoHeight);
    picture.fill(Qt::white);
  }
  logo->setPixmap(picture);
  logo->setGeometry(0, 0, picture.width(), picture.height());

  const AboutGeometry g = AboutLayout(picture.width(), picture.height());
  const int textWidth = g.width - 16;

  auto* version = new QLabel(this);
  version->setObjectName("lblVersion");
  version->setText(QString::fromLatin1(AboutVersionCaption()));
  version->setAccessibleName(version->text());
  version->setGeometry(8, g.versionTop, textWidth,
                       version->sizeHint().height());

  auto* agreement = new QLabel(this);
  agreement->setObjectName("lblAgreement");
  // The lines are separated by a carriage return alone; on screen that is a
  // line break.
  QString about = QString::fromLatin1(AboutText());
  about.replace(QChar('\r'), QChar('\n'));
  agreement->setText(about);
  agreement->setAccessibleName(about);
  agreement->setWordWrap(true);
  agreement->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  agreement->setGeometry(8, g.agreementTop, textWidth,
                         g.height - g.agreementTop - 4);

  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("cmdOK");
  ok->setAccessibleName("OK");
  ok->setDefault(true);
  ok->move(g.okLeft, g.okTop);
  ok->resize(ok->sizeHint());
  // The button is always created and only hidden for the splash.
  ok->setVisible(AboutFromMenu());
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  setFixedSize(g.width, g.height);
  CenterForm(this);
}

} // namespace kelt
