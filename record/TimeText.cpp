// Locale time texts through QLocale.
#include "TimeText.h"

#include <QDateTime>
#include <QLocale>

namespace kelt::flow {

std::string LocalTimeText(RunClock::time_point time) {
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(
          time.time_since_epoch())
          .count());
  // The default locale follows the system's unless the program set one.
  const QLocale locale;
  // The long format with its time zone taken out: seconds, no zone name.
  QString format = locale.timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  QString text = locale.toString(when.time(), format.trimmed());
  if (when.date() != QDate::currentDate())
    text = locale.toString(when.date(), QLocale::ShortFormat) + ' ' + text;
  return text.toStdString();
}

} // namespace kelt::flow
