// The browse dialog's logic and the receiver plugs of its three modes.
#include "BRSL01M.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Help.h"
#include "core/UserPort.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

#include <QStorageInfo>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace kelt {
namespace {

struct BrowseState {
  std::array<BrowseReceiver, 3> receivers; // modes 2, 3, 4
  BrowseDialogRunner runner;
  BrowseHelpRestore helpRestore;
  // 0 while no dialog runs; BRSL01MExec sets it and puts the outer value back.
  int currentMode = 0;
  int helpContext = 0;
};

// Built on first use, so a receiver can be plugged in even while other files' globals are being
// initialised.
BrowseState& State() {
  static BrowseState state;
  return state;
}

// A range check, so it relies on the three mode constants being consecutive, with command files
// lowest and constraints files highest.
bool ValidMode(int mode) {
  return mode >= BROWSE_COMMAND_FILES && mode <= BROWSE_CONSTRAINTS_FILES;
}

// Mode 3 is slot 1. Other modes make at() throw, so callers check ValidMode first.
BrowseReceiver& ReceiverSlot(int mode) {
  return State().receivers.at(static_cast<std::size_t>(mode - 2));
}

void RefreshFiles(BrowseDialog& dialog) {
  dialog.files = ListMatchingFiles(dialog.directory, dialog.pattern);
}

// Points the directory and file lists at a directory; false when it cannot
// be read (the lists are then unchanged).
bool PointAt(BrowseDialog& dialog, const std::string& directory) {
  // Listed into a local first: the dialog is not touched until the read is known to have worked.
  std::vector<DirectoryListEntry> entries = ListDirectories(directory);
  if (entries.empty() || DosError())
    return false;
  // The deepest open folder is the directory itself.
  for (const DirectoryListEntry& entry : entries)
    if (entry.open)
      dialog.directory = entry.path;
  // The loop above lets the last open entry win: with "/", "/srv" and "/srv/data" open, the
  // directory becomes "/srv/data". The drive and the file list follow from it, so they come after.
  dialog.directories = std::move(entries);
  dialog.drive = VolumeOf(dialog.directory);
  // A volume missing from the list, such as one mounted after the dialog was loaded, is added so
  // that the current drive is among the choices.
  if (std::find(dialog.drives.begin(), dialog.drives.end(), dialog.drive) ==
      dialog.drives.end())
    dialog.drives.push_back(dialog.drive);
  RefreshFiles(dialog);
  return true;
}

} // namespace

// --- receivers ---------------------------------------------------------------

bool SetBrowseReceiver(int mode, BrowseReceiver receiver) {
  if (!ValidMode(mode))
    return false;
  // An empty function unplugs the mode; HasBrowseReceiver then answers false.
  ReceiverSlot(mode) = std::move(receiver);
  return true;
}

bool HasBrowseReceiver(int mode) {
  return ValidMode(mode) && static_cast<bool>(ReceiverSlot(mode));
}

bool DeliverBrowseResult(int mode, const std::string& fileName) {
  if (!HasBrowseReceiver(mode))
    return false;
  // A copy: the receiver may replace itself while it runs.
  BrowseReceiver receiver = ReceiverSlot(mode);
  receiver(fileName);
  return true;
}

ScopedBrowseReceiver::ScopedBrowseReceiver(int mode, BrowseReceiver receiver)
    : m_mode(mode) {
  if (ValidMode(mode)) {
    // The old receiver is moved out before the slot is overwritten, and the destructor moves it
    // back. Nested scopes for one mode must end in reverse order, or an outdated receiver is put
    // back.
    m_previous = std::move(ReceiverSlot(mode));
    ReceiverSlot(mode) = std::move(receiver);
  }
}

ScopedBrowseReceiver::~ScopedBrowseReceiver() {
  if (ValidMode(m_mode))
    ReceiverSlot(m_mode) = std::move(m_previous);
}

// --- modes and process-wide values -------------------------------------------

BrowseModeInfo BrowseMode(int mode) {
  switch (mode) {
  case BROWSE_COMMAND_FILES:
    return {"Command Files", "*.CMD"};
  case BROWSE_GUIDE_FILES:
    return {"Guide Files", "*.QBT"};
  case BROWSE_CONSTRAINTS_FILES:
    return {"Constraints Files", "*.CST"};
  default:
    // The empty caption is what BRSL01MPrepare recognises an unknown mode by.
    return {};
  }
}

int BrowseModeHelpContext(int mode) {
  switch (mode) {
  case BROWSE_COMMAND_FILES:
    return HELP_COMMAND_FILES;
  case BROWSE_GUIDE_FILES:
    return HELP_GUIDE_FILES;
  case BROWSE_CONSTRAINTS_FILES:
    return HELP_CONSTRAINT_FILES;
  default:
    return 0;
  }
}

int BrowseCurrentMode() {
  return State().currentMode;
}
int BrowseHelpContext() {
  return State().helpContext;
}
void SetBrowseHelpContext(int context) {
  State().helpContext = context;
}

void SetBrowseDialogRunner(BrowseDialogRunner runner) {
  State().runner = std::move(runner);
}

void SetBrowseHelpRestore(BrowseHelpRestore restore) {
  State().helpRestore = std::move(restore);
}

// --- the dialog
// ----------------------------------------------------------------

bool BRSL01MPrepare(int mode, BrowseDialog& dialog) {
  const BrowseModeInfo info = BrowseMode(mode);
  if (info.caption.empty()) {
    Assert(false, "Invalid nMode", "BRSL01MExec");
    return false;
  }
  // Clears what an earlier use left behind. Directory, drive and lists are filled later by
  // BRSL01FFormLoad.
  dialog = BrowseDialog{};
  dialog.mode = mode;
  dialog.caption = info.caption;
  dialog.fileSelected.clear();
  // filesOfType is the type text and pattern the filter in force. They start equal and part when
  // the file name is used as a filter.
  dialog.filesOfType = info.pattern;
  dialog.pattern = info.pattern;
  return true;
}

void BRSL01MExec(int mode) {
  BrowseDialog dialog;
  if (!BRSL01MPrepare(mode, dialog))
    return;
  BrowseState& state = State();
  // Saved for nesting: if a dialog of mode 2 opens one of mode 3, the mode is 2 again when the
  // inner one ends. Outside any dialog it returns to 0.
  const int outerMode = state.currentMode;
  state.currentMode = mode;
  // A copy, so a runner that replaces itself keeps running safely.
  BrowseDialogRunner runner = state.runner;
  if (runner)
    runner(dialog);
  state.currentMode = outerMode;
  // Fetched after the runner has finished, so a hook set during the dialog counts. It is called
  // even without a runner, but not for an invalid mode.
  BrowseHelpRestore restore = state.helpRestore;
  if (restore)
    restore();
}

void BRSL01FFormLoad(BrowseDialog& dialog) {
  // Comes before PointAt, which looks the current drive up in this list and may append to it.
  dialog.drives = MountedVolumes();
  std::string start = ProjectStatus(STATUS_PROJECT);
  // The project directory is the starting point if it is set and still exists, else the current
  // directory.
  if (start.empty() || !IsDirectory(start))
    start = GetDir(0);
  if (!PointAt(dialog, start)) {
    // Not even the current directory can be listed: show the root.
    PointAt(dialog, "/");
  }
  // The upper-casing is for dirName alone; directory keeps its case because paths are built from
  // it.
  dialog.dirName = UpperCase(dialog.directory);
}

void BRSL01FsearchDriveChange(BrowseDialog& dialog, const std::string& drive) {
  // Choosing the current drive again keeps the directory instead of jumping to the drive's root.
  if (drive == dialog.drive)
    return;
  if (!PointAt(dialog, drive)) {
    ShowBox("Error in reading Drive " + drive + "\n" +
                "Please check the drive and retry",
            Icon::Exclamation, Buttons::Ok);
    // PointAt left the directory and lists as they were, so the drive is derived from that
    // directory again.
    dialog.drive = VolumeOf(dialog.directory);
    return;
  }
  dialog.dirName = dialog.directory;
}

void BRSL01FsearchDirChange(BrowseDialog& dialog, const std::string& path) {
  // An unreadable directory is passed over without a message, and the previous one stays.
  if (!PointAt(dialog, path))
    return;
  dialog.dirName = dialog.directory;
}

void BRSL01FtxtFileSelectedEnter(BrowseDialog& dialog) {
  // Lets the file name serve as a filter: "*.TXT" lists the text files here, while filesOfType
  // keeps its own text.
  dialog.pattern = dialog.fileSelected;
  RefreshFiles(dialog);
}

void BRSL01FtxtFilesOfTypeChange(BrowseDialog& dialog,
                                 const std::string& text) {
  dialog.filesOfType = text;
  dialog.pattern = text;
  RefreshFiles(dialog);
}

void BRSL01FfillFilesClick(BrowseDialog& dialog, const std::string& fileName) {
  dialog.fileSelected = UpperCase(fileName);
}

bool BRSL01FcmdOK(BrowseDialog& dialog) {
  // The trimming is for this test alone, so a name of blanks counts as none; later steps use the
  // name as entered.
  if (RTrim(dialog.fileSelected).empty()) {
    User().Beep();
    ShowBox("You must select a file.", Icon::Information, Buttons::Ok,
            dialog.caption);
    return false;
  }
  // The full path is for the existence check and its message. The receiver gets just the file
  // name, without the directory.
  const std::string path = JoinPath(dialog.directory, dialog.fileSelected);
  if (!Exist(path)) {
    User().Beep();
    ShowBox(path + " does not exist.", Icon::Information, Buttons::Ok,
            dialog.caption);
    return false;
  }
  // The delivery happens inside the else-if condition. Both Asserts concern the program's wiring
  // rather than the user's choice, so the result is true after them as well.
  if (!ValidMode(dialog.mode)) {
    Assert(false, "Invalid nmMode", "BRSL01FcmdClick");
  } else if (!DeliverBrowseResult(dialog.mode, dialog.fileSelected)) {
    Assert(false, "No receiver for nmMode =" + FormatNumber(dialog.mode),
           "BRSL01FcmdClick");
  }
  return true;
}

// --- volumes -----------------------------------------------------------------

std::vector<std::string> MountedVolumes() {
  std::vector<std::string> volumes;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady())
      continue;
    const std::string root = volume.rootPath().toStdString();
    // A root path can turn up twice when one mount covers another; it is listed once.
    if (std::find(volumes.begin(), volumes.end(), root) != volumes.end())
      continue;
    // The root goes first and the rest keep their order: "/boot", "/", "/home" becomes "/",
    // "/boot", "/home".
    if (root == "/")
      volumes.insert(volumes.begin(), root);
    else
      volumes.push_back(root);
  }
  // Guarantees that "/" leads the list even when the system did not report it as ready.
  if (volumes.empty() || volumes.front() != "/")
    volumes.insert(volumes.begin(), "/");
  return volumes;
}

std::string VolumeOf(const std::string& path) {
  // Finds the volume that holds the path: "/home/plans" gives "/home" if that is a mount of its
  // own, else "/". A path that cannot be resolved counts as "/".
  const QStorageInfo volume(QString::fromStdString(path));
  if (!volume.isValid())
    return "/";
  return volume.rootPath().toStdString();
}

} // namespace kelt
