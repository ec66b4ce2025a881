// The download picture DWN01F ("Download"): a scrolling row of ones and
// zeros, a picture and an OK button, shown while the cable program runs.
#pragma once

#include <QDialog>
#include <QWidget>

#include <string>

class QTimer;

namespace kelt {

// A one-line text scrolling from right to left.
class Marquee : public QWidget {
  Q_OBJECT
public:
  Marquee(const QString& text, QWidget* parent);
  QSize sizeHint() const override;
  const QString& Text() const { return m_text; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString m_text;
  int m_offset = 0;
  QTimer* m_timer = nullptr;
};

class DWN01F : public QDialog {
  Q_OBJECT
public:
  explicit DWN01F(QWidget* parent);
};

// The text the marquee scrolls.
extern const char* const kDownloadMarqueeText;

} // namespace kelt
