// The vendor profile and option files the implementation run writes before
// the vendor make tools start: the device and option lines of ZPF.PRO and
// the parameter file HTR.PRO for the FPGA families, EPFIT.OPT for the EPLD
// family. Each file is written to a temporary file beside it and renamed
// over the old one, so a failure leaves the old file whole.
#pragma once

#include "implement/QRVW01M.h"
#include "implement/QRVW02M.h"

#include <string>

namespace kelt {

// What the profile takes from the implementation dialog: the texts of its
// Guide File and Constraints File boxes as they are shown (an unticked box
// shows none). Trailing blanks do not count.
struct ImplementationFiles {
  std::string guideFile;       // txtGuideFile
  std::string constraintsFile; // txtConFile
};

// The option lines of ZPF.PRO and the text of HTR.PRO for one family.
struct ProfileOptions {
  std::string QDLPREP = "Options QDLPREP";
  std::string KMODS = "Options KMODS";
  std::string QDLMAP = "Options QDLMAP";
  std::string VGN = "Options VGN";
  std::string HTR;     // entries, each " key=value" + CR LF
  std::string HTRLine; // "Options HTR paramfile=HTR.PRO" or empty
};

// The decision table of the option lines, for a family compared letter for
// letter.
ProfileOptions BuildProfileOptions(const std::string& family,
                                   const ImplementationOptionsRecord& options,
                                   const ImplementationFiles& files);

// Brings the project's ZPF.PRO up to date with the status table's family,
// device, package and speed and the implementation options, and writes
// HTR.PRO. ZPF.PRO is edited, never created. False after its message
// ("ZPF.PRO file could not be generated. ").
bool GenZPFPROFile(const ImplementationFiles& files);

// Writes text unchanged to directory + "HTR.PRO"; false on any failure,
// without a message of its own (the DOS error box aside).
bool WriteHTRPROFile(const std::string& directory, const std::string& text);

// The lines of EPFIT.OPT for the EPLD options.
std::string EpfitOptText(const EpldOptionsRecord& options);

// Writes the project's EPFIT.OPT from the EPLD options record. False after
// its message ("Problem writing EPFIT.OPT file").
bool GenEPFITOPTFile();

} // namespace kelt
