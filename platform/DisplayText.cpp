// Display conversion of byte texts.
#include "DisplayText.h"

#include <QStringDecoder>

namespace kelt {

QString ToDisplay(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text =
      utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!utf8.hasError()) {
    return text;
  }
  return QString::fromLatin1(bytes.data(),
                             static_cast<qsizetype>(bytes.size()));
}

std::string FromDisplay(const QString& text) {
  return text.toStdString();
}

} // namespace kelt
