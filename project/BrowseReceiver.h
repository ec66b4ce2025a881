// The receivers of the file-browse dialog BRSL01F. Each browse mode hands
// the chosen file name to one text box of the dialog that asked for it:
// command files to the functional-simulation dialog's txtCmdFile, guide and
// constraints files to the implementation dialog's txtGuideFile and
// txtConFile. The calling dialog plugs its receiver in while it is open
// (ScopedBrowseReceiver does this for the lifetime of a form) and then runs
// BRSL01MExec(mode) (BRSL01M.h); after it returns, the text box holds the
// chosen name, if any.
#pragma once

#include <functional>
#include <string>

namespace kelt {

// Browse modes (nMode of BRSL01MExec).
inline constexpr int BROWSE_COMMAND_FILES = 2; // "Command Files", "*.CMD"
inline constexpr int BROWSE_GUIDE_FILES = 3;   // "Guide Files", "*.QBT"
inline constexpr int BROWSE_CONSTRAINTS_FILES =
    4; // "Constraints Files", "*.CST"

// Receives the bare file name (no directory) chosen with OK.
using BrowseReceiver = std::function<void(const std::string& fileName)>;

// Plugs in (or, with an empty function, removes) the receiver of a mode.
// Returns false for a mode that is none of the three.
bool SetBrowseReceiver(int mode, BrowseReceiver receiver);
// True when a receiver is plugged in for the mode.
bool HasBrowseReceiver(int mode);
// Hands a name to the mode's receiver; false when the mode is invalid or has
// no receiver.
bool DeliverBrowseResult(int mode, const std::string& fileName);

// Keeps a receiver plugged in while it lives; the mode's previous receiver
// comes back when it is destroyed.
class ScopedBrowseReceiver {
public:
  ScopedBrowseReceiver(int mode, BrowseReceiver receiver);
  ~ScopedBrowseReceiver();
  ScopedBrowseReceiver(const ScopedBrowseReceiver&) = delete;
  ScopedBrowseReceiver& operator=(const ScopedBrowseReceiver&) = delete;

private:
  int m_mode;
  BrowseReceiver m_previous;
};

} // namespace kelt
