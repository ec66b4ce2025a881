// The invented installation of the demo. Every device, package, speed grade
// and library here is made up for KELT; nothing comes from a real vendor.
//
// Part names carry exactly one character other than a digit or "_", so that
// the Part line of ZPF.PRO ("Part " + part + package, packages starting with
// a letter) splits back into the part and its package.
#include "DemoInstallation.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace kelt::demo {
namespace fs = std::filesystem;
namespace {

// Generates the demo installation: device table, part list, libraries, two projects and the
// environment that points to them. LayoutFor turns a root into the set of paths, which the other
// functions take as input, so it comes first. WriteDemoInstallation builds the file contents in
// memory from the text functions here and then writes them, stopping at the first failure with a
// message in error. DemoEnvironment derives the variables from the same layout, and
// EnvironmentSnippet formats them for a shell. The device table and part list both come from
// DemoDevices, while the sample project's family and part are spelt out in several texts that must
// agree.
const std::string kCrLf = "\r\n";

// The family and library folders of the unified libraries (lower case, as
// the library lines name them).
const char* const kUnifiedLibraries[] = {"qf1100",  "qf1200", "qf1400",
                                         "qf1520",  "qf1700", "kmods",
                                         "builtin", "vprims"};
// These go below LIB/STDLIBS of the KDEVEPLD directory, not below unified; "builtin" exists in
// both places.
const char* const kEpldLibraries[] = {"qf1810", "builtin"};

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    // The last line gets its ending too, so results can be joined directly, and an empty string
    // yields a blank line.
    text += line + kCrLf;
  }
  return text;
}

std::string Join(const std::string& directory, const std::string& name) {
  // The path operator adds a separator only where one is needed. An absolute name would replace
  // the directory, so names must be relative.
  return (fs::path(directory) / name).string();
}

bool WriteText(const std::string& path, const std::string& bytes,
               std::string& error) {
  std::error_code ec;
  // An existing directory is not an error, so only the error code is tested and not the returned
  // bool.
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) {
    error = "cannot create " + fs::path(path).parent_path().string() + ": " +
            ec.message();
    return false;
  }
  // Binary mode keeps the CR LF pairs exactly as built, and truncation lets a second run replace
  // older files.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the test below also catches a write that fails only at that
  // point, as on a full disk. A failed open ends there as well.
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool MakeDirectory(const std::string& path, std::string& error) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) {
    error = "cannot create " + path + ": " + ec.message();
    return false;
  }
  return true;
}

bool RemoveIfThere(const std::string& path, std::string& error) {
  std::error_code ec;
  // Removing a file that does not exist leaves the error code clear and counts as success.
  fs::remove(path, ec);
  if (ec) {
    error = "cannot remove " + path + ": " + ec.message();
    return false;
  }
  return true;
}

// A value for a POSIX shell, quoted so that no character is special.
std::string ShellQuote(const std::string& value) {
  std::string quoted = "'";
  for (char c : value) {
    if (c == '\'') {
      // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
      // added and the string reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string LibraryLine(const std::string& flags, const std::string& directory,
                        const std::string& library) {
  // The library name serves as both folder and label: "[rm]", "/k/unified" and "kmods" give "DIR
  // [rm] /k/unified/kmods (kmods)".
  return "DIR " + flags + " " + Join(directory, library) + " (" + library + ")";
}

std::string SuiteSketcherText(const DemoLayout& layout) {
  return Lines({"| Scriba settings of the Orvane installation", "[Scriba]",
                "Version=4.5", "Grid=10", "Snap=ON",
                LibraryLine("[r]", Join(layout.sdir, "lib"), "orvane")});
}

// A project's SKETCHER.INI: its own directory first, then, when a family is
// given, the vendor libraries of that family as KELT itself writes them.
std::string ProjectSketcherText(const DemoLayout& layout,
                                const std::string& name,
                                const std::string& projectDirectory,
                                bool withFamily) {
  const std::string unified = Join(layout.kdev, "unified");
  // The project's own line is written out by hand because its path is the directory itself, with
  // no library folder to append.
  std::string text =
      Lines({"| Scriba settings of project " + name, "[Scriba]", "Grid=10",
             "Snap=ON", "DIR [p] " + projectDirectory + " (" + name + ")"});
  if (withFamily) {
    // The family library comes first, followed by the three shared ones. The family must match the
    // one in KELT.INI and ZPF.PRO.
    text += Lines({LibraryLine("[rm]", unified, "qf1400"),
                   LibraryLine("[rm]", unified, "kmods"),
                   LibraryLine("[rm]", unified, "builtin"),
                   LibraryLine("[rm]", unified, "vprims")});
  }
  return text;
}

std::string ProjectIniText() {
  // The part joins device, package and speed grade: Q1408, PQ160 and -5, a combination that
  // DemoDevices lists. The design name must match a sheet in the project's SCH folder.
  return Lines({"[settings]", "design_type=SCHEMATIC", "design_name=COUNTER.1",
                "epld_signature=", "design_part=Q1408PQ160-5",
                "family_type=QF1400"});
}

std::string ProjectListText(const DemoLayout& layout) {
  // Both paths must be the directories that WriteDemoInstallation fills, since start-up changes to
  // a project named here.
  return Lines(
      {"1", layout.project, Join(Join(layout.root, "projects"), "adder")});
}

std::string CounterSchematic() {
  // NET lines refer to symbols by their U names, so renaming a symbol means changing its nets too.
  // Each output Q0 to Q3 has its own buffer, U4 to U7.
  return Lines({"| Scriba schematic COUNTER (4-bit counter with enable)",
                "SHEET 1 SIZE B", "SYMBOL CB4CE U1 AT 400 300",
                "SYMBOL IBUF U2 AT 200 300", "SYMBOL IBUF U3 AT 200 360",
                "SYMBOL OBUF U4 AT 600 300", "SYMBOL OBUF U5 AT 600 340",
                "SYMBOL OBUF U6 AT 600 380", "SYMBOL OBUF U7 AT 600 420",
                "NET CLK U2.O U1.C", "NET CE U3.O U1.CE", "NET Q0 U1.Q0 U4.I",
                "NET Q1 U1.Q1 U5.I", "NET Q2 U1.Q2 U6.I", "NET Q3 U1.Q3 U7.I",
                "END"});
}

std::string ShiftSchematic() {
  return Lines({"| Scriba schematic SHIFT (8-bit shift register)",
                "SHEET 1 SIZE A", "SYMBOL SR8CE U1 AT 300 200",
                "NET SIN U1.SLI", "NET CLK U1.C", "END"});
}

// A library sheet of the vendor's KMODS library: a design's sheet uses it
// with a "subsheet kmods/ADD4.1" line, found under the unified libraries.
std::string Add4LibrarySheet() {
  return Lines({"| Corvat KMODS library sheet ADD4 (4-bit adder)",
                "SHEET 1 SIZE A", "SYMBOL ADD4 U1 AT 300 200", "NET CI U1.CI",
                "NET CO U1.CO", "END"});
}

std::string DecoderVhdl() {
  // Digits 0 to 9 each select a seven-bit pattern. The "others" choice blanks the display for 10
  // to 15 and is needed in VHDL to cover the remaining std_logic values.
  return Lines({"-- Seven-segment decoder of the KELT demo project",
                "library ieee;",
                "use ieee.std_logic_1164.all;",
                "",
                "entity decoder is",
                "  port (digit : in std_logic_vector(3 downto 0);",
                "        segments : out std_logic_vector(6 downto 0));",
                "end decoder;",
                "",
                "architecture table of decoder is",
                "begin",
                "  with digit select",
                "    segments <= \"0111111\" when \"0000\",",
                "                \"0000110\" when \"0001\",",
                "                \"1011011\" when \"0010\",",
                "                \"1001111\" when \"0011\",",
                "                \"1100110\" when \"0100\",",
                "                \"1101101\" when \"0101\",",
                "                \"1111101\" when \"0110\",",
                "                \"0000111\" when \"0111\",",
                "                \"1111111\" when \"1000\",",
                "                \"1101111\" when \"1001\",",
                "                \"0000000\" when others;",
                "end table;"});
}

std::string BlinkAbel() {
  // The registered assignment inverts led on each clock, so the output runs at half the clock
  // frequency.
  return Lines({"MODULE blink", "TITLE 'LED blinker of the KELT demo project'",
                "  clk  PIN 1;", "  led  PIN 14 ISTYPE 'reg';", "EQUATIONS",
                "  led.clk = clk;", "  led := !led;", "END blink"});
}

} // namespace

const std::vector<DemoDevice>& DemoDevices() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Families must start with two letters and packages with two letters before the pin
  // count, because the table writers cut them at that position.
  static const std::vector<DemoDevice> devices = {
      {"QF1100", "Q1102", {"PC44", "PC68"}, {"-3", "-4"}},
      {"QF1100", "Q1104", {"PC68", "PC84"}, {"-3", "-4", "-5"}},
      {"QF1100", "Q1108", {"PC84", "PQ100"}, {"-4", "-5"}},
      {"QF1200", "Q1203", {"PC68", "PC84"}, {"-4", "-5"}},
      {"QF1200", "Q1206", {"PC84", "PQ100"}, {"-4", "-5", "-6"}},
      {"QF1200", "1206A", {"PC84", "PQ160"}, {"-5", "-6"}},
      {"QF1200", "1210L", {"PQ100", "PQ160"}, {"-5"}},
      {"QF1200", "1214A", {"PQ160", "PG191"}, {"-6", "-7"}},
      {"QF1400", "Q1403", {"PC84", "PQ100"}, {"-4", "-5"}},
      {"QF1400", "Q1408", {"PQ160", "PG120"}, {"-4", "-5", "-6"}},
      {"QF1400", "Q1416", {"PQ208", "BG256"}, {"-5", "-6"}},
      {"QF1520", "Q1520", {"PQ100", "TQ144"}, {"-2", "-3"}},
      {"QF1520", "Q1524", {"TQ144", "PQ208"}, {"-2", "-3", "-4"}},
      {"QF1700", "Q1732", {"PC44", "VQ44"}, {"-7", "-10"}},
      {"QF1700", "Q1764", {"PC84", "TQ100"}, {"-7", "-10", "-15"}},
      {"QF1810", "Q1836", {"PC44", "PC68"}, {"-10", "-15"}},
      {"QF1810", "Q1872", {"PC84", "PQ160"}, {"-10", "-15", "-20"}},
  };
  return devices;
}

DemoLayout LayoutFor(const std::string& root, const std::string& standinBin) {
  std::error_code ec;
  fs::path absolute = fs::absolute(root, ec);
  // If the absolute path cannot be determined, the root is used as given instead of reporting an
  // error.
  if (ec) {
    absolute = root;
  }
  // Resolves "." and ".." by text alone, without following symbolic links or needing the directory
  // to exist.
  absolute = absolute.lexically_normal();
  std::string top = absolute.string();
  // Normalising keeps a trailing slash, so "/tmp/demo/" is cut to "/tmp/demo"; the size test
  // leaves a bare "/" alone.
  while (top.size() > 1 && top.back() == '/') {
    top.pop_back();
  }
  DemoLayout layout;
  layout.root = top;
  layout.sdir = Join(top, "sdir");
  layout.kdev = Join(top, "kdev");
  layout.kdevepld = Join(top, "kdevepld");
  layout.project = Join(Join(top, "projects"), "demo");
  // Kept as passed, unlike the root, which is made absolute. An empty value means that no batch
  // link is made.
  layout.standinBin = standinBin;
  return layout;
}

std::string QmdevsPtlText() {
  std::string text = Lines({"; Orvane device table: Corvat programmable logic",
                            "; DEV family part package, then its speed grades",
                            "VERSION 3.0", ""});
  // Flips after every package and carries over between devices, so the first entry gets SPD, the
  // second SPEED, and so on.
  bool speedKeyword = false;
  for (const DemoDevice& device : DemoDevices()) {
    for (const std::string& package : device.packages) {
      // One entry per package: the first is "DEV QF1100 Q1102 PC44  CMOS", then "PINS 44" and "SPD
      // -3 -4".
      text += "DEV " + device.family + " " + device.part + " " + package +
              "  CMOS" + kCrLf;
      text += "PINS " + package.substr(2) + kCrLf;
      // Both spellings of the speed line occur in the table.
      text += speedKeyword ? "SPEED" : "SPD";
      speedKeyword = !speedKeyword;
      for (const std::string& speed : device.speeds) {
        text += " " + speed;
      }
      text += kCrLf;
    }
  }
  return text;
}

std::string PartListText() {
  std::string text = Lines({"# Corvat part list", "Part list version 2.1",
                            "# family    device      model file", ""});
  for (const DemoDevice& device : DemoDevices()) {
    // Replaces the two leading letters, so QF1400 becomes part1400.
    const std::string family = "part" + device.family.substr(2);
    for (const std::string& package : device.packages) {
      // Q1408 in PQ160 gives "part1400  Q1408PQ160  Q1408.KDP  PQ". The model file is shared by
      // all packages of a part, and speed grades are left out.
      text += family + "  " + device.part + package + "  " + device.part +
              ".KDP  " + package.substr(0, 2) + kCrLf;
    }
  }
  return text;
}

std::string ZpfProTemplateText() {
  // Part and speed stand on separate lines here, whereas KELT.INI joins them as Q1408PQ160-5. The
  // start-up test compares the project's copied profile with this text byte for byte.
  return Lines({"; Corvat implementation profile of a project",
                "; kept up to date by KELT and read by the make tools",
                "Family QF1400", "Part Q1408PQ160", "Speed -5",
                "Options HTR paramfile=HTR.PRO", "Options QDLPREP",
                "Options KMODS reg_rlocs=false", "Options MAP2QBT",
                "Options QDLMAP", "Options VGN"});
}

bool WriteDemoInstallation(const DemoLayout& layout, std::string& error) {
  const std::string projects = Join(layout.root, "projects");
  const std::string adder = Join(projects, "adder");
  const std::string unified = Join(layout.kdev, "unified");
  const std::string stdlibs = Join(Join(layout.kdevepld, "LIB"), "STDLIBS");

  struct File {
    std::string path;
    std::string bytes;
  };
  // The contents are complete before the disk is touched. Directories need no entries of their
  // own, because WriteText creates the parents of each file.
  std::vector<File> files = {
      {Join(layout.sdir, "qmdevs.ptl"), QmdevsPtlText()},
      {Join(layout.sdir, "SKETCHER.INI"), SuiteSketcherText(layout)},
      {Join(Join(layout.sdir, "VF"), "PROJECT.LST"), ProjectListText(layout)},
      {Join(Join(Join(layout.sdir, "lib"), "orvane"), "library.lst"),
       Lines({"| Orvane generic symbols"})},
      {Join(Join(layout.kdev, "data"), "zpf.pro"), ZpfProTemplateText()},
      {Join(Join(layout.kdev, "data"), "partlist.kdv"), PartListText()},
      {Join(layout.project, "SKETCHER.INI"),
       ProjectSketcherText(layout, "demo", layout.project, true)},
      {Join(layout.project, "KELT.INI"), ProjectIniText()},
      {Join(Join(layout.project, "SCH"), "COUNTER.1"), CounterSchematic()},
      {Join(Join(layout.project, "SCH"), "SHIFT.1"), ShiftSchematic()},
      {Join(layout.project, "DECODER.VHD"), DecoderVhdl()},
      {Join(layout.project, "BLINK.ABL"), BlinkAbel()},
      // A second project that names no family yet.
      {Join(adder, "SKETCHER.INI"),
       ProjectSketcherText(layout, "adder", adder, false)},
      {Join(Join(adder, "SCH"), "ADDER.1"),
       Lines({"| Scriba schematic ADDER", "SHEET 1 SIZE A", "END"})},
  };
  for (const char* library : kUnifiedLibraries) {
    // The small list file is what brings each library folder into being.
    files.push_back({Join(Join(unified, library), "library.lst"),
                     Lines({"| Corvat library " + std::string(library)})});
  }
  files.push_back({Join(Join(unified, "kmods"), "ADD4.1"), Add4LibrarySheet()});
  for (const char* library : kEpldLibraries) {
    files.push_back({Join(Join(stdlibs, library), "library.lst"),
                     Lines({"| Corvat EPLD library " + std::string(library)})});
  }

  if (!MakeDirectory(layout.root, error)) {
    return false;
  }
  for (const File& file : files) {
    // A failure leaves the files written so far in place; running again overwrites them.
    if (!WriteText(file.path, file.bytes, error)) {
      return false;
    }
  }
  // The vendor's timing batch lives in the suite directory, where timing
  // simulation looks for it: the stand-in's, linked so that it finds the
  // stand-in program beside itself.
  if (!layout.standinBin.empty()) {
    const std::string batch = Join(layout.sdir, "runTsim.bat");
    std::error_code ec;
    // Creating a link fails if the name is taken, so one from an earlier run has to go first. The
    // error code is overwritten by the next call, where a failed removal shows up as a failed
    // link.
    fs::remove(batch, ec);
    // The target need not exist when the link is made.
    fs::create_symlink(Join(layout.standinBin, "runTsim.bat"), batch, ec);
    if (ec) {
      error = "cannot link " + batch + ": " + ec.message();
      return false;
    }
  }
  // Derived at start-up: a fresh demo shows the device table read and the
  // vendor profile copied into the project.
  return RemoveIfThere(Join(layout.sdir, "devfam.dat"), error) &&
         RemoveIfThere(Join(layout.project, "ZPF.PRO"), error);
}

std::vector<std::pair<std::string, std::string>>
DemoEnvironment(const DemoLayout& layout, const std::string& path) {
  std::string fullPath = layout.standinBin;
  // Without this test an empty argument would leave a trailing colon, which POSIX shells read as
  // the current directory.
  if (!path.empty()) {
    fullPath += ":" + path;
  }
  return {{"SDIR", layout.sdir},
          {"KDEV", layout.kdev},
          {"KDEVEPLD", layout.kdevepld},
          {"PATH", fullPath}};
}

std::string EnvironmentSnippet(const DemoLayout& layout) {
  std::string snippet = "# KELT demo installation in " + layout.root + "\n";
  for (const auto& [name, value] : DemoEnvironment(layout, {})) {
    // The quoted value and the quoted $PATH that follows for PATH join into one shell word, such
    // as '/demo/bin':"$PATH".
    snippet += "export " + name + "=" + ShellQuote(value);
    // PATH keeps what the shell that sources this already has.
    snippet += name == "PATH" ? ":\"$PATH\"\n" : "\n";
  }
  return snippet;
}

} // namespace kelt::demo
