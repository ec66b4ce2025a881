// The synthesis module's message boxes, and its debug boxes that only a
// start with --debug shows.
#pragma once

#include "core/UserPort.h"

#include <string>

namespace kelt {

// A box of the synthesis module: no title of its own.
Answer SynthesisBox(const std::string& text, Icon icon,
                    Buttons buttons = Buttons::Ok);
// The debug box, shown only when the program was started with --debug.
void SynthesisDebugBox(const std::string& text);

} // namespace kelt
