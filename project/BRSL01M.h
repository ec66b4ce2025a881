// Logic of the file-browse dialog BRSL01F: the three browse modes with their
// captions and patterns, the controls' contents as a plain record, and the
// handlers the form forwards its events to. The form (BRSL01F) installs the
// runner that shows it; BRSL01MExec prepares the record and runs it.
#pragma once

#include "BrowseReceiver.h"
#include "DesignEntryFileList.h"

#include <functional>
#include <string>
#include <vector>

namespace kelt {

// Caption and file pattern of a browse mode; both empty for an invalid mode.
struct BrowseModeInfo {
  std::string caption;
  std::string pattern;
};
BrowseModeInfo BrowseMode(int mode);
// The help file's topic of a mode's dialog (0 for an invalid mode): shown
// when the caller set no help context of its own.
int BrowseModeHelpContext(int mode);

// What the controls of BRSL01F show.
struct BrowseDialog {
  int mode = 0;
  std::string caption;

  std::vector<std::string> drives; // searchDrive: mounted volumes
  std::string drive;               // the selected one

  std::string directory;                       // searchDir's path
  std::vector<DirectoryListEntry> directories; // searchDir's lines
  std::string dirName;                         // txtDirName

  std::string fileSelected;       // txtFileSelected
  std::string filesOfType;        // txtFilesOfType
  std::string pattern;            // fillFiles' pattern
  std::vector<std::string> files; // fillFiles' names
};

// The process-wide mode of the dialog being shown (0 while none is shown).
int BrowseCurrentMode();

// Help context of the dialog's Help button, set by the caller beforehand.
int BrowseHelpContext();
void SetBrowseHelpContext(int context);

// Shows the prepared dialog modally and returns when it has closed. The form
// installs it; without one nothing is shown.
using BrowseDialogRunner = std::function<void(BrowseDialog& dialog)>;
void SetBrowseDialogRunner(BrowseDialogRunner runner);

// Runs after OK or Cancel to set the calling dialogs' help contexts back
// (the help module or the calling dialog installs it).
using BrowseHelpRestore = std::function<void()>;
void SetBrowseHelpRestore(BrowseHelpRestore restore);

// Prepares the record for the mode (caption, empty file name, pattern) and
// shows the dialog; an invalid mode raises the assertion "Invalid nMode" and
// shows nothing. Afterwards the mode's receiver holds the chosen name.
void BRSL01MExec(int mode);

// The record for a mode as BRSL01MExec hands it to the runner: false (with
// the assertion shown) for an invalid mode.
bool BRSL01MPrepare(int mode, BrowseDialog& dialog);

// Opening: drives, directory list and file list in the project directory
// (STATUS_PROJECT; the current directory when there is none), txtDirName in
// upper case.
void BRSL01FFormLoad(BrowseDialog& dialog);

// searchDrive changed: the directory list goes to the drive's root. When
// the drive cannot be read, "Error in reading Drive ..." is shown and the
// lists stay where they were (the selected drive goes back to theirs).
void BRSL01FsearchDriveChange(BrowseDialog& dialog, const std::string& drive);

// searchDir changed: the file list shows the directory, txtDirName its path.
void BRSL01FsearchDirChange(BrowseDialog& dialog, const std::string& path);

// Enter in txtFileSelected: its text becomes the file list's pattern.
void BRSL01FtxtFileSelectedEnter(BrowseDialog& dialog);

// txtFilesOfType's text changed: it becomes the file list's pattern.
void BRSL01FtxtFilesOfTypeChange(BrowseDialog& dialog, const std::string& text);

// Click on a file of the list: its name in upper case into txtFileSelected.
void BRSL01FfillFilesClick(BrowseDialog& dialog, const std::string& fileName);

// OK: the two checks ("You must select a file.", path + " does not exist."),
// then the name goes to the mode's receiver. True when the dialog closes.
bool BRSL01FcmdOK(BrowseDialog& dialog);

// The mounted volumes a drive list offers, the root first.
std::vector<std::string> MountedVolumes();
// The volume (mount point) a path lies on.
std::string VolumeOf(const std::string& path);

} // namespace kelt
