// The compiled-in pictures.
#include "Pictures.h"

// The pictures are compiled into a library of their own; naming its
// initialiser here also makes the linker keep it.
static void InitPictures() {
  Q_INIT_RESOURCE(kelt_pictures);
}

namespace kelt {

QString PicturePath(const char* name) {
  static const bool initialised = (InitPictures(), true);
  (void)initialised;
  return QStringLiteral(":/kelt/pictures/") + QString::fromLatin1(name);
}

} // namespace kelt
