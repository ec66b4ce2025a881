// What the stand-ins of the vendor's implementation tools write in their
// working directory: qbuild the design's .OUT report and its target (.bit or
// .qbt), epfit the fitted design (.prg with a signature, else .jed); both
// the translation <stem>.QZB and then the timing data timing simulation
// reads (qbuild qdlba.qdl for the FPGA families, epfit sptime.qdl); tanlz
// the timing report (.tim), pinkeep the pin freeze file (.vmf) and mkimage
// the programming image (.img). qbuild's report gives the design's figures
// (CLBs used, maximum frequency, worst path delay), which follow from the
// efforts and switches in HTR.PRO, ZPF.PRO's option lines and -b, and from
// the design's name. Each first reads its inputs (README.md lists them);
// told to fail, or one of them unreadable, they write nothing and exit 1.
// With the stamp setting ("time" or "random") qbuild and epfit end their
// main output (the target, the fitted design) with a line that differs
// from run to run, as a generator that writes its build date does. With
// the output size setting the main output is made that many bytes long
// (filler after its lines), as a large device's bitstream is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelt::standin {

struct ImplementationToolRun {
  std::vector<std::string> args;
  bool fail = false;
  std::string stamp;             // "time", "random" or empty
  std::uint64_t outputBytes = 0; // the main output's size; 0: its lines only
};

// Runs the tool of that (lower-case) name and returns its exit code;
// std::nullopt when it is none of these tools.
std::optional<int> RunImplementationTool(const std::string& tool,
                                         const ImplementationToolRun& run);

} // namespace kelt::standin
