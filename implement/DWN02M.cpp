// The download dialog's lists and the cable program's run.
#include "DWN02M.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Launcher.h"
#include "core/UserPort.h"
#include "project/DesignEntryFileList.h"
#include "project/ProjectStatus.h"

namespace kelt {

// Fills the download dialog's two lists, and later turns the texts they show into one command that
// runs while a picture is up. The texts may be typed rather than listed, so the command is built
// from them and not from list positions.
DownloadDialog LoadDownloadDialog() {
  DownloadDialog d;
  d.cmbPort.items = {"com1", "com2", "com3", "com4"};
  d.cmbConfigFile.items =
      ListMatchingFiles(ProjectStatus(STATUS_PROJECT), "*.bit");
  ClearDosError(); // an unreadable directory just lists nothing
  if (!d.cmbConfigFile.items.empty())
    d.cmbConfigFile.text = d.cmbConfigFile.items.front();
  d.cmbPort.text = "com1";
  User().ProcessEvents();
  return d;
}

Command KCableCommand(const std::string& port, const std::string& file) {
  return Command("kcable -port ").Arg(LowerCase(port)).Fixed(" ").Arg(file);
}

ToolResult RunDownload(const DownloadDialog& d, DownloadPicture& picture) {
  picture.Show();
  const ToolResult cable =
      ToolLaunch(KCableCommand(d.cmbPort.text, d.cmbConfigFile.text),
                 WindowStyle::Maximized, "", true, true);
  picture.Hide();
  if (cable.Failed())
    ShowMessage(cable.FailureText());
  return cable;
}

} // namespace kelt
