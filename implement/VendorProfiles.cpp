// ZPF.PRO option lines, HTR.PRO and EPFIT.OPT.
#include "VendorProfiles.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/UserPort.h"
#include "project/ProfileLines.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

#include <algorithm>

namespace kelt {
namespace {

// Turns the device, the implementation options and the guide and constraints files into the text
// files the vendor tools read. BuildProfileOptions only decides and touches no file. GenZPFPROFile
// edits the lines of ZPF.PRO in memory, writes HTR.PRO and writes ZPF.PRO back last, so an earlier
// failure leaves ZPF.PRO as it was. GenEPFITOPTFile is a separate path that uses the EPLD record
// alone. Both generators set the busy pointer and clear it on every return, with a message box on
// failure.
inline constexpr const char* kTitle = "Corvat Implementation";
inline constexpr const char* kHtrParamLine = "Options HTR paramfile=HTR.PRO";

// One file of the project directory under its on-disk spelling.
std::string ProjectFile(const std::string& directory, const char* name) {
  return ResolvePath(JoinPath(directory, name));
}

// Ends every failure of GenZPFPROFile: pointer back, beep, the message.
bool ZpfProFailed() {
  User().SetBusy(false);
  User().Beep();
  ShowBox("ZPF.PRO file could not be generated. ", Icon::Stop, Buttons::Ok,
          kTitle);
  // The fixed false lets a failing step end with one return of this call.
  return false;
}

// Whether a line holds the key, as SearchZPFPRO looks for it.
bool HoldsKey(const ProfileLines& lines, const std::string& key) {
  // A match anywhere in the line counts, not just at its start, and letter case matters.
  return std::any_of(lines.begin(), lines.end(), [&key](const std::string& l) {
    return l.find(key) != std::string::npos;
  });
}

} // namespace

ProfileOptions BuildProfileOptions(const std::string& family,
                                   const ImplementationOptionsRecord& options,
                                   const ImplementationFiles& files) {
  // The four tool lines already start with their "Options" key, so each piece added below begins
  // with a blank; HTR and HTRLine start empty.
  ProfileOptions out;
  // Families compare letter for letter: "qf1400" belongs to no group.
  const bool groupA = family == "QF1200A" || family == "QF1400";
  // QF1520 is in neither group: of the choices below it gets only the reg_rlocs setting, the
  // constraints file and the HTR.PRO line.
  const bool groupB = family == "QF1200" || family == "QF1100";
  const auto htr = [&out](const std::string& entry) {
    out.HTR += entry + "\r\n";
  };

  if (groupB)
    out.VGN += " -W ";
  if (options.KDEVPerformance == 0 && groupA)
    htr(" path_timing=false");

  // The two values are not mirror images: 0 writes an entry for QF1400 only, and QF1200A then gets
  // none.
  if (options.UnusedGlobalBuffers == 1 && groupA)
    htr(" route_thru_bufg=ok");
  else if (options.UnusedGlobalBuffers == 0 && family == "QF1400")
    htr(" route_thru_bufg=never");

  // Here 0 writes an entry for QF1200A only; QF1400 gets none.
  if (options.CLBS == 0 && family == "QF1200A")
    htr(" route_thru_blks=never");
  else if (options.CLBS == 1 && groupA)
    htr(" route_thru_blks=limit");
  else if (options.CLBS == 2 && groupA)
    htr(" route_thru_blks=ok");

  if (options.TrimUnconnected == 0 && (groupA || groupB))
    out.QDLPREP += " savesig=true";

  if (options.MergeFFIO == 1 && groupA)
    out.KMODS += " mergeio=true";
  else if (options.MergeFFIO == 0 && groupA)
    out.KMODS += " mergeio=false";

  if (options.UseGlobalBuffers == 1 && groupA)
    out.KMODS += " archopt=true";
  else if (options.UseGlobalBuffers == 0 && groupA)
    out.KMODS += " archopt=false";

  // The one setting with no family test; any value but 1 gives false.
  out.KMODS += options.CreateRPMS == 1 ? " reg_rlocs=true" : " reg_rlocs=false";

  if (options.PackDesign == 1 && (family == "QF1200" || family == "QF1200A"))
    out.QDLMAP += " -F";

  const auto inRange = [](int effort) {
    return effort >= kEffortMinimum && effort <= kEffortMaximum;
  };
  // An effort out of range adds nothing, which leaves the choice to the tool.
  if (inRange(options.Placement)) {
    if (groupA) {
      htr(" placer_effort=" + std::to_string(options.Placement));
    } else if (groupB) {
      // Efforts up to 2 share -Q, 3 gives -Y, and a higher one adds no switch.
      if (options.Placement <= 2)
        out.VGN += " -Q";
      else if (options.Placement == 3)
        out.VGN += " -Y";
    }
  }
  if (inRange(options.Routing)) {
    if (groupA) {
      htr(" router_effort=" + std::to_string(options.Routing));
    } else if (groupB) {
      // The fourth effort passes 6 to -A, not 4.
      static constexpr const char* kRouting[] = {" -A 1 -R 1", " -A 2 -R 2",
                                                 " -A 3 -R 3", " -A 6 -R 4"};
      // The range test above also guards this index, so kEffortMinimum must be at least 1 and
      // kEffortMaximum at most 4. QF1100 with Placement 3 and Routing 4 ends up with -W, -Y and -A
      // 6 -R 4 on its VGN line.
      out.VGN += kRouting[options.Routing - 1];
    }
  }

  const std::string guide = RTrim(files.guideFile);
  // QF1400 names the guide in HTR.PRO only, QF1200A also needs -K on QDLMAP, and group B passes
  // the name to VGN instead of HTR.PRO.
  if (!guide.empty()) {
    if (family == "QF1400") {
      htr(" guide=" + guide);
    } else if (family == "QF1200A") {
      htr(" guide=" + guide);
      out.QDLMAP += " -K";
    } else if (groupB) {
      out.QDLMAP += " -K";
      out.VGN += " -G " + guide;
    }
  }
  const std::string constraints = RTrim(files.constraintsFile);
  if (!constraints.empty()) {
    // QDLPREP gets the file in both branches; what differs is whether VGN or HTR.PRO names it as
    // well.
    if (groupB) {
      out.QDLPREP += " cstfile=" + constraints;
      out.VGN += " -c " + constraints;
    } else {
      // QF1400, QF1200A, QF1520 and any other family.
      out.QDLPREP += " cstfile=" + constraints;
      htr(" cstfile=" + constraints);
    }
  }

  if (family == "QF1200A" || family == "QF1400" || family == "QF1520")
    out.HTRLine = kHtrParamLine;
  return out;
}

bool GenZPFPROFile(const ImplementationFiles& files) {
  const std::string project = ProjectStatus(STATUS_PROJECT);
  const std::string family = ProjectStatus(STATUS_FAMILY);
  const std::string device = ProjectStatus(STATUS_DEVICE);
  const std::string package = ProjectStatus(STATUS_PACKAGE);
  const std::string speed = ProjectStatus(STATUS_SPEED);
  User().SetBusy(true);

  const std::string path = ProjectFile(project, kZpfProFileName);
  ProfileLines lines;
  if (!ReadProfileLines(
          path,
          ReadCheckTexts{"CORK01MGenZPFPROFile: Opening: " + path,
                         "CORK01MGenZPFPROFile: Reading: " + path},
          lines))
    return ZpfProFailed();

  const ProfileOptions options =
      BuildProfileOptions(family, ImplementationOptions(), files);

  // These calls run left to right and stop at the first failure; they change only the lines in
  // memory.
  if (!SearchZPFPRO(lines, kFamilyKey, FamilyLine(family)) ||
      !SearchZPFPRO(lines, kPartKey, PartLine(device, package)) ||
      !SearchZPFPRO(lines, kSpeedKey, SpeedLine(speed)))
    return ZpfProFailed();

  // Runs for each family, even with an empty text, so entries from an earlier family do not stay
  // behind. A failure here stops before ZPF.PRO is written.
  if (!WriteHTRPROFile(project, options.HTR))
    return ZpfProFailed();

  // A null pointer stands for a line that is just its key, without options. Of the others only
  // HTRLine can be empty, since the rest start with their key.
  const std::pair<const char*, const std::string*> optionLines[] = {
      {"Options HTR", &options.HTRLine},
      {"Options QDLPREP", &options.QDLPREP},
      {"Options KMODS", &options.KMODS},
      {"Options MAP2QBT", nullptr},
      {"Options QDLMAP", &options.QDLMAP},
      {"Options VGN", &options.VGN},
  };
  for (const auto& [key, line] : optionLines) {
    // A family without HTR.PRO blanks an "Options HTR" line but adds no
    // empty line when there is none: one would be added on every run.
    if (line != nullptr && line->empty() && !HoldsKey(lines, key))
      continue;
    if (!SearchZPFPRO(lines, key, line ? *line : std::string(key)))
      return ZpfProFailed();
  }

  const RewriteCheckTexts writing{
      "CORK01MGenZPFPROFile: Creating prior to writing: " + path,
      [&path](long long element) {
        return "FPut writing element " + FormatNumber(element) + " to: " + path;
      },
      "CORK01MGenZPFPROFile: Closing after writing: " + path};
  if (!WriteProfileLines(path, lines, writing))
    return ZpfProFailed();
  User().SetBusy(false);
  return true;
}

bool WriteHTRPROFile(const std::string& directory, const std::string& text) {
  const std::string path = ProjectFile(directory, "HTR.PRO");
  RewriteFile(path, text);
  // The text goes out in one piece: one writing text whatever the line.
  const std::string putting =
      "CORK01MWriteHTRPROFile:FPut writing szHTR$ to: " + path;
  // CheckRewriteError returns true on failure, hence the negation. RewriteFile's own result is not
  // taken, so a failed write is noticed only here.
  return !CheckRewriteError(
      {"CORK01MWriteHTRPROFile: Creating prior to writing: " + path,
       [&putting](long long) { return putting; },
       "CORK01MWriteHTRPROFile: Closing: " + path},
      text);
}

std::string EpfitOptText(const EpldOptionsRecord& options) {
  std::string text;
  // Rows without a produces text are skipped, and only a value of exactly 1 counts: a
  // DriveUnusedIO of 2 writes no line. With no option set the text is empty.
  for (const auto& field : EpldOptionFields())
    if (*field.produces != '\0' && FieldText(options, field) == "1")
      text += std::string(field.produces) + "\r\n";
  return text;
}

bool GenEPFITOPTFile() {
  const std::string path =
      ProjectFile(ProjectStatus(STATUS_PROJECT), "EPFIT.OPT");
  User().SetBusy(true);
  // Takes the record as it stands, so choices in an open dialog must be accepted first.
  const std::string text = EpfitOptText(EpldOptions());
  RewriteFile(path, text);
  const std::string putting = "FPut writing to: " + path;
  const bool failed = CheckRewriteError(
      {"CORK01MGenEPFITOPTFile: Creating prior to writing: " + path,
       [&putting](long long) { return putting; },
       "CORK01MGenEPFITOPTFile: Closing after writing: " + path},
      text);
  // Cleared before the outcome is looked at, so both returns leave the pointer normal.
  User().SetBusy(false);
  if (failed) {
    User().Beep();
    ShowBox("Problem writing EPFIT.OPT file", Icon::Stop, Buttons::Ok, kTitle);
    return false;
  }
  return true;
}

} // namespace kelt
