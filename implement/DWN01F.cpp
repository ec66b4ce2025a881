// The download picture.
#include "DWN01F.h"

#include "ui/WindowUtilities.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelt {

// Builds a small window with a scrolling line of text above a picture and an OK button. A timer in
// the marquee moves an offset and requests a repaint, and the paint handler turns that offset into
// the start of repeated copies of the text. Both measure the text in the widget's current font, so
// they must agree on its width.
const char* const kDownloadMarqueeText =
    "1 0 1 0 1 1 1 0 0 0 1 1 0 1 0 0 0 0 1 1 0 1 0 0 1 1 1 1 1 0 1 1 0 1 0 "
    "0 0 1 1 1 1 0 0 1 ";

Marquee::Marquee(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text), m_timer(new QTimer(this)) {
  // Decoration only: a step every 60 ms while the window is up.
  connect(m_timer, &QTimer::timeout, this, [this] {
    // Wraps within 0 to width - 1: at a width of 301, offset 300 becomes 302 % 301 = 1. The
    // minimum of 1 avoids a division by zero for an empty text.
    m_offset =
        (m_offset + 2) % std::max(1, fontMetrics().horizontalAdvance(m_text));
    update();
  });
  m_timer->start(60);
}

QSize Marquee::sizeHint() const {
  return {fontMetrics().horizontalAdvance(m_text) / 2,
          fontMetrics().height() + 6};
}

void Marquee::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int width = std::max(1, fontMetrics().horizontalAdvance(m_text));
  // drawText takes the baseline, not the top: height 22, ascent 12 and descent 4 give y = 15.
  const int y =
      (height() + fontMetrics().ascent() - fontMetrics().descent()) / 2;
  // With width 300, offset 120 and a 400-pixel widget, copies start at -120 and 180, leaving no
  // gap.
  for (int x = -m_offset; x < this->width(); x += width)
    painter.drawText(x, y, m_text);
}

DWN01F::DWN01F(QWidget* parent) : QDialog(parent) {
  setObjectName("DWN01F");
  setWindowTitle("Download");
  auto* marquee = new Marquee(QString::fromLatin1(kDownloadMarqueeText), this);
  marquee->setObjectName("MhMarque2");
  marquee->setAccessibleName("Download in progress");
  auto* picture = new QLabel(this);
  picture->setObjectName("picDown");
  picture->setPixmap(QPixmap(":/kelt/pictures/download.png"));
  picture->setAlignment(Qt::AlignCenter);
  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("cmdOK");
  ok->setAccessibleName("OK");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(marquee);
  layout->addWidget(picture);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addStretch();
  layout->addLayout(row);
  CenterForm(this);
}

} // namespace kelt
