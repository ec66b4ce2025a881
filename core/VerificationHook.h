// The project verification as design entry reaches it: after the designer
// used the project manager, the current project is read again. The
// verification module (which needs design entry's own routines) plugs
// itself in here at program set-up, so design entry does not depend on it.
#pragma once

#include <functional>

namespace kelt {

using ProjectVerificationHook = std::function<bool(int mode)>;
void SetProjectVerificationHook(ProjectVerificationHook hook);
// Runs the installed verification with the mode (2 after the project
// manager); false when none is installed.
bool RunProjectVerification(int mode);

} // namespace kelt
