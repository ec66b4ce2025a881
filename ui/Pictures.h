// The pictures compiled into the program: the main window's picture
// buttons, the About box's logo and the program's icon.
#pragma once

#include <QString>

namespace kelt {

// The resource path of a picture by its file name ("kelt.png").
QString PicturePath(const char* name);

} // namespace kelt
