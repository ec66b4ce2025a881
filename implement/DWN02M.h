// Logic of the download dialog DWN02F ("KCable"): the serial ports, the
// project's ".bit" files and the cable program's command line. The form
// mirrors a DownloadDialog into its two editable lists.
#pragma once

#include "core/Command.h"
#include "core/ToolResult.h"

#include <string>
#include <vector>

namespace kelt {

// An editable drop-down list: its entries and the text it shows (chosen or
// typed).
struct EditableList {
  std::vector<std::string> items;
  std::string text;
};

struct DownloadDialog {
  EditableList cmbPort;
  EditableList cmbConfigFile;
};

// The lists as the dialog loads: "com1" to "com4" with "com1" shown, and the
// names of the project directory's "*.bit" files (any case, sorted without
// regard to case) with the first one shown. A directory that cannot be
// listed leaves the file list empty.
DownloadDialog LoadDownloadDialog();

// "kcable -port " + the port in lower case + " " + the file name; both stay
// one argument each whatever they hold.
Command KCableCommand(const std::string& port, const std::string& file);

// What the dialog shows while the cable program runs.
class DownloadPicture {
public:
  virtual ~DownloadPicture() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

// OK: runs the download command (maximised, waited for, main window raised
// afterwards) with the picture shown meanwhile. A cable program that is not
// installed is reported by the launcher; a download that failed leaves its
// reason on the message line. Returns the cable program's result.
[[nodiscard]] ToolResult RunDownload(const DownloadDialog& dialog,
                                     DownloadPicture& picture);

} // namespace kelt
