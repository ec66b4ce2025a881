// Draws the program's pictures at build time: the flow buttons' images, the
// program icon and the About box logo (528 by 288 pixels, 256 colours).
// Usage: kelt_draw_pictures <output directory>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

const QColor kInk(20, 40, 90);
const QColor kAccent(200, 120, 20);
const QColor kPaper(250, 250, 244);

// A new QImage has undefined pixels, so the fill must come before any drawing; without it the
// areas left blank would show garbage.
QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Pins are drawn first, 4 units outwards from each edge, then the body. On return the painter has
// no pen and an accent brush, so a caller that goes on to draw lines must set a pen again.
void Chip(QPainter& p, QRectF body, int pinsPerSide) {
  p.setPen(QPen(kInk, 1.5));
  // Dividing by one more than the pin count leaves a gap at both corners: a width of 24 with 4
  // pins gives 4.8.
  const double step = body.width() / (pinsPerSide + 1);
  for (int i = 1; i <= pinsPerSide; ++i) {
    const double x = body.left() + i * step;
    // The same step scaled to the height, so the side pins are evenly spaced on a body that isn't
    // square: for 24 by 16 the 4.8 becomes 3.2.
    const double y = body.top() + i * step * body.height() / body.width();
    p.drawLine(QPointF(x, body.top() - 4), QPointF(x, body.top()));
    p.drawLine(QPointF(x, body.bottom()), QPointF(x, body.bottom() + 4));
    p.drawLine(QPointF(body.left() - 4, y), QPointF(body.left(), y));
    p.drawLine(QPointF(body.right(), y), QPointF(body.right() + 4, y));
  }
  p.setBrush(QColor(60, 70, 90));
  p.drawRoundedRect(body, 2, 2);
  p.setBrush(kAccent);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(body.left() + 5, body.top() + 5), 2, 2);
}

// Draws a square wave that starts and ends low and fills the area's width exactly. The cycle count
// must be above zero because it divides the width.
void Square(QPainter& p, QRectF area, int cycles, const QColor& colour) {
  QPainterPath wave;
  // Half a cycle: a width of 34 with 2 cycles gives 8.5, and each pass of the loop advances by 17.
  const double w = area.width() / (2 * cycles);
  wave.moveTo(area.left(), area.bottom());
  double x = area.left();
  for (int i = 0; i < cycles; ++i) {
    wave.lineTo(x, area.top());
    wave.lineTo(x + w, area.top());
    wave.lineTo(x + w, area.bottom());
    wave.lineTo(x + 2 * w, area.bottom());
    x += 2 * w;
  }
  p.setPen(QPen(colour, 2));
  // drawPath also fills with the current brush, so without this the wave would be filled with the
  // brush the caller last used.
  p.setBrush(Qt::NoBrush);
  p.drawPath(wave);
}

QImage DesignEntry() {
  QImage image = Canvas(48, 48);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kPaper);
  p.drawRect(QRectF(6, 6, 30, 36));
  // A gate on the sheet.
  QPainterPath gate;
  gate.moveTo(12, 16);
  gate.lineTo(19, 16);
  // The half circle runs clockwise from (19, 16) through (25, 22) to (19, 28). The output line
  // drawn below starts at its rightmost point, so the two must be moved together.
  gate.arcTo(QRectF(13, 16, 12, 12), 90, -180);
  gate.lineTo(12, 28);
  gate.closeSubpath();
  p.drawPath(gate);
  p.drawLine(QPointF(25, 22), QPointF(31, 22));
  // The pencil.
  p.setBrush(kAccent);
  QPolygonF pencil;
  pencil << QPointF(42, 14) << QPointF(46, 18) << QPointF(28, 36)
         << QPointF(23, 38) << QPointF(25, 32);
  p.drawPolygon(pencil);
  return image;
}

QImage Simulation() {
  QImage image = Canvas(48, 48);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(QColor(230, 240, 230));
  p.drawRoundedRect(QRectF(3, 6, 42, 36), 4, 4);
  Square(p, QRectF(7, 11, 34, 10), 3, QColor(20, 130, 40));
  Square(p, QRectF(7, 27, 34, 10), 2, kInk);
  return image;
}

QImage Waveform() {
  QImage image = Canvas(48, 48);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kPaper);
  p.drawRect(QRectF(3, 5, 34, 30));
  Square(p, QRectF(6, 10, 28, 8), 3, kInk);
  Square(p, QRectF(6, 22, 28, 8), 1, kAccent);
  // Magnifier.
  p.setPen(QPen(kInk, 3));
  // The lens is partly transparent, which keeps the waves under it visible; it must therefore be
  // drawn after them.
  p.setBrush(QColor(255, 255, 255, 120));
  p.drawEllipse(QPointF(32, 30), 8, 8);
  // The handle starts about 8.5 units from the lens centre, just outside the radius of 8.
  p.drawLine(QPointF(38, 36), QPointF(45, 44));
  return image;
}

QImage Implementation() {
  QImage image = Canvas(48, 48);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  Chip(p, QRectF(10, 10, 28, 28), 5);
  // Chip leaves no pen set, so without this the three lines would not appear.
  p.setPen(QPen(kAccent, 1.5));
  for (int i = 0; i < 3; ++i)
    p.drawLine(QPointF(16, 17 + 7 * i), QPointF(32, 17 + 7 * i));
  return image;
}

QImage Download() {
  QImage image = Canvas(48, 48);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The upper pins reach y = 22 and the middle two stand at x = 21.6 and 26.4. The arrow's tip at
  // (24, 23) ends between them, 3 units above the body.
  Chip(p, QRectF(12, 26, 24, 16), 4);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  QPolygonF arrow;
  arrow << QPointF(19, 2) << QPointF(29, 2) << QPointF(29, 12)
        << QPointF(35, 12) << QPointF(24, 23) << QPointF(13, 12)
        << QPointF(19, 12);
  p.drawPolygon(arrow);
  return image;
}

QImage Icon() {
  QImage image = Canvas(64, 64);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  p.setBrush(kPaper);
  // The boxes start at y = 8, 26 and 44 and are 12 high, so the links below span the gaps 20 to 26
  // and 38 to 44. The box on the right shares the middle row, whose centre is y = 32.
  for (int i = 0; i < 3; ++i)
    p.drawRoundedRect(QRectF(12, 8 + 18 * i, 22, 12), 2, 2);
  p.drawRoundedRect(QRectF(42, 26, 14, 12), 2, 2);
  p.setPen(QPen(kAccent, 3));
  p.drawLine(QPointF(23, 20), QPointF(23, 26));
  p.drawLine(QPointF(23, 38), QPointF(23, 44));
  p.drawLine(QPointF(34, 32), QPointF(42, 32));
  return image;
}

QImage Logo() {
  QImage image(528, 288, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Flat colours: the picture has 256 colours at most.
  p.fillRect(image.rect(), QColor(255, 255, 255));
  p.fillRect(QRect(0, 0, 24, 288), QColor(204, 204, 255));
  p.fillRect(QRect(0, 254, 528, 6), kAccent);

  // A flow of five blocks down the left, with the chip they lead to.
  p.setPen(QPen(kInk, 2));
  // Blocks are 28 high and 46 apart, so each link covers the 18 units between two of them, the
  // first from 56 to 74. The last block has no link and ends at 240, above the band at 254.
  for (int i = 0; i < 5; ++i) {
    p.setBrush(i == 2 ? kAccent : kPaper);
    p.drawRoundedRect(QRectF(36, 28 + 46 * i, 70, 28), 4, 4);
    if (i < 4)
      p.drawLine(QPointF(71, 56 + 46 * i), QPointF(71, 74 + 46 * i));
  }
  Chip(p, QRectF(136, 96, 72, 72), 8);

  QFont title("Sans Serif", 34, QFont::Bold);
  p.setFont(title);
  p.setPen(kInk);
  p.drawText(QRectF(230, 70, 290, 60), Qt::AlignLeft | Qt::AlignVCenter,
             "Corvat");
  p.setPen(kAccent);
  p.drawText(QRectF(230, 120, 290, 60), Qt::AlignLeft | Qt::AlignVCenter,
             "Quillon");
  QFont sub("Sans Serif", 11);
  p.setFont(sub);
  p.setPen(kInk);
  p.drawText(QRectF(232, 182, 290, 24), Qt::AlignLeft | Qt::AlignVCenter,
             "Design flow manager");
  // Painting has to be finished before the image is converted below.
  p.end();
  // 256 colours, as the About box expects.
  return image.convertToFormat(QImage::Format_Indexed8,
                               Qt::ThresholdDither | Qt::AvoidDither);
}

} // namespace

// Returns 2 for a wrong argument count, 1 when the directory or a picture can't be written, and 0
// when all are saved. It stops at the first failure and leaves the pictures already written in
// place.
int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  // Qt picks its platform plugin while the application object is constructed, so this must be set
  // before it. The offscreen plugin lets the program run on a build machine without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(out.path()))
    return 1;
  // The file names are the ones the main window and the About box pass to PicturePath, so a
  // renamed picture must be changed there too.
  const struct {
    const char* name;
    std::function<QImage()> draw;
  } pictures[] = {
      {"scriba.png", DesignEntry}, {"simora.png", Simulation},
      {"wavel.png", Waveform},     {"corvat.png", Implementation},
      {"download.png", Download},  {"kelt.png", Icon},
      {"logo.png", Logo},
  };
  for (const auto& picture : pictures) {
    if (!picture.draw().save(out.filePath(picture.name), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", picture.name);
      return 1;
    }
  }
  return 0;
}
