// Logic of the design-entry dialog DENT01F: the design-type table, the
// remembered design-entry state, the controls' contents as a plain record,
// and the handlers the form forwards its events to (load, the type options,
// the filter, OK, Cancel, project manager, library manager, family change).
// Also the reading of part and speed from the project's ZPF.PRO.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kelt {

inline constexpr const char* DESIGN_TYPE_SCHEMATIC = "SCHEMATIC";
inline constexpr const char* DESIGN_TYPE_VHDL = "VHDL";
inline constexpr const char* DESIGN_TYPE_ABEL = "ABEL";

inline constexpr const char* kDesignEntryTitle = "Design Entry";

// One row of the design-type table, applied whole by SetDesignType.
struct DesignTypeRow {
  const char* status;       // STATUS_DESIGN_TYPE value
  const char* option;       // objectName of the option button
  const char* subDirectory; // below the project directory ("" = itself)
  const char* pattern;      // file pattern of the design files
  const char* caption;      // caption of cbxStartCapOrNote
};
// The row of a type; types other than SCHEMATIC and VHDL get the ABEL row.
const DesignTypeRow& DesignTypeRowFor(const std::string& type);

// --- process-wide state of the module ---------------------------------------

// The remembered design-entry state: the start-tool check box (0 or 1).
struct DesignEntryState {
  int startTool = 1;
};
DesignEntryState& RememberedDesignEntry();
// The defaults routine start-up calls once: check box ticked, no last
// filter, start-tool flag clear.
void DesignEntryDefaults();

// The pattern for which the design list was last refreshed.
const std::string& LastFilter();
// Set on OK to whether the check box is ticked, cleared by Cancel; read by
// the Design Entry step after the dialog has closed.
bool StartToolFlag();
void SetStartToolFlag(bool start);
// Sub-directory and pattern of the current design type.
const std::string& DesignSubDirectory();
const std::string& DesignFilePattern();

// Where the part, package and speed that ReadPartAndSpeed found go besides
// the status table: the implementation dialog's state, which its module
// plugs in here (design entry cannot depend on it).
using ImplementationPartHook =
    std::function<void(const std::string& part, const std::string& package,
                       const std::string& speed)>;
void SetImplementationPartHook(ImplementationPartHook hook);

// --- the dialog -----------------------------------------------------------

// What the controls of DENT01F show.
struct DesignEntryDialog {
  std::string selectedOption;     // optSchematic, optVHDL or OptABEL
  std::string designSelected;     // txtDesignSelected
  std::string filter;             // txtFilter
  std::string checkBoxCaption;    // cbxStartCapOrNote's caption
  int startTool = 1;              // cbxStartCapOrNote's value
  std::string listPath;           // cmbFileList's directory
  std::string listPattern;        // cmbFileList's pattern
  std::vector<std::string> files; // cmbFileList's names
  std::string projectLabel;       // lblProject
  std::string familyLabel;        // lblFamily
  bool compileVisible = false;    // cmdCompile (never shown)
  // Set by OK when the dialog closes: the main window's Download button
  // is then enabled (false for QF1700).
  bool downloadEnabled = true;
};

// Opening, in its order: type normalised to ABEL, check box from the
// remembered state, the type applied with the kept design name, family from
// SKETCHER.INI, labels, last filter, cmdCompile hidden. Centring is the
// form's.
void DENT01FFormLoad(DesignEntryDialog& dialog);

// Applies one row of the type table: option, sub-directory, pattern, status
// type, caption, txtFilter, file list; the first file (or nothing) becomes
// the design name in the box and the status table.
void SetDesignType(DesignEntryDialog& dialog, const std::string& type);

// Points the file list at the design directory with txtFilter's pattern;
// only for a pattern other than the last filter, the first file goes into
// txtDesignSelected. Shows "Error: Project directory does not exist" for a
// missing directory and "Error: <n> occurred DENT01FFormLoad" for any
// other error; the list is then empty and the box unchanged.
void RefreshDesignList(DesignEntryDialog& dialog);

// A click on one of the three type options.
void DENT01FoptClick(DesignEntryDialog& dialog, const std::string& type);
// Enter in txtFilter.
void DENT01FtxtFilterEnter(DesignEntryDialog& dialog);
// A click on a file of cmbFileList (a double-click is this, then OK).
void DENT01FcmbFileListClick(DesignEntryDialog& dialog,
                             const std::string& fileName);

// OK: design name, completeness, KELT.INI, device data, part and speed.
// True when the dialog closes (start-tool flag and downloadEnabled set).
bool DENT01FcmdOK(DesignEntryDialog& dialog);
// Cancel: clears the start-tool flag; nothing else is undone.
void DENT01FcmdCancel(DesignEntryDialog& dialog);
// Project Manager: Planix (waited for), the project verification after it,
// the list, the labels and the design part from KELT.INI.
void DENT01FcmdProjMgr(DesignEntryDialog& dialog);
// Library List Editor: Librix, waited for.
void DENT01FcmdLibraryListEditor();
// Select Family: the family change, then the family label.
void DENT01FcmdSelectFamily(DesignEntryDialog& dialog);
// Help: context 200.
void DENT01FcmdHelp();

// --- texts and rules ---------------------------------------------------------

// "Project: " + the directory, shortened to 3 characters, "..." and the last
// 34 when longer than 36.
std::string ProjectLabel(const std::string& projectDirectory);
// "Family: " + family_type of KELT.INI when not empty, else the status
// family.
std::string FamilyLabel();

// The message OK shows for an incomplete choice ("You must select a  ..."),
// empty when project, name and type are all given. The family takes no part
// in it; see IncompleteFamilyMessage.
std::string IncompleteChoiceMessage(const std::string& projectDirectory,
                                    const std::string& designName,
                                    const std::string& designType);
// Shown when only the family is missing.
inline constexpr const char* kMissingFamilyMessage =
    "You must select a Family. Use Select Family... to choose one.";

// Takes part, package and speed from the project's ZPF.PRO into the status
// table (and the implementation dialog's state) when all three are found.
void ReadPartAndSpeed();

// The rest of the line after the first occurrence of key (case counts), up
// to the next CR LF; empty when the key or the CR LF is missing.
std::string ValueAfterKey(const std::string& buffer, const std::string& key);
// 1-based position of the second character that is not a digit or "_";
// length + 1 when there is none.
std::size_t PartSplitPosition(const std::string& value);

} // namespace kelt
