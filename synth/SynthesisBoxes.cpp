// The synthesis module's boxes.
#include "SynthesisBoxes.h"

#include "core/StartupHooks.h"

namespace kelt {

// Passes boxes to the user port; debug boxes take the same path only while DebugMessages() holds,
// their answer dropped.
Answer SynthesisBox(const std::string& text, Icon icon, Buttons buttons) {
  return User().MessageBox(text, "", icon, buttons);
}

void SynthesisDebugBox(const std::string& text) {
  if (DebugMessages()) {
    SynthesisBox(text, Icon::None);
  }
}

} // namespace kelt
