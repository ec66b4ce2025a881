// The implementation tools' stand-in behaviours.
#include "ImplementationTools.h"

#include "InputFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace kelt::standin {
namespace {

bool WriteLines(const std::string& name,
                const std::vector<std::string>& lines) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines)
    out << line << "\r\n";
  return static_cast<bool>(out);
}

std::string Joined(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args)
    line += " " + arg;
  return line;
}

// The value after an option ("-p" part), empty when absent.
std::string OptionValue(const std::vector<std::string>& args,
                        const std::string& option) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == option)
      return args[i + 1];
  return {};
}

// The arguments that are neither options nor their values.
std::vector<std::string> Names(const std::vector<std::string>& args,
                               const std::vector<std::string>& withValue) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < args.size(); ++i) {
    bool option = false;
    for (const std::string& o : withValue)
      option = option || args[i] == o;
    if (option) {
      ++i;
      continue;
    }
    if (args[i] == "-b")
      continue;
    names.push_back(args[i]);
  }
  return names;
}

// The translation of the design (<stem>.QZB), then the timing data exported
// from it, in that order: the timing data are never older than the
// translation they were made from, which is what timing simulation checks.
void WriteTimingData(const std::string& stem, const std::string& part,
                     const std::string& timingFile) {
  WriteLines(stem + ".QZB", {"translation of " + stem + " for " + part});
  WriteLines(timingFile, {"timing data of " + stem + " for " + part});
}

// The line a stamped main output ends with: the time to the nanosecond, or
// a random number; none without a stamp setting.
std::vector<std::string> StampLines(const std::string& stamp) {
  if (stamp == "time")
    return {
        "built " +
        std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count())};
  if (stamp == "random") {
    std::random_device random;
    char text[32];
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return {"seed " + std::string(text)};
  }
  return {};
}

std::vector<std::string> WithStamp(std::vector<std::string> lines,
                                   const std::string& stamp) {
  for (std::string& line : StampLines(stamp))
    lines.push_back(std::move(line));
  return lines;
}

// Filler after the main output's lines up to `bytes`: a pseudo-random
// block written again and again, so that nothing on the way (a server,
// a file system) makes the file smaller than it is.
bool PadTo(const std::string& name, std::uint64_t bytes) {
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(name, ec);
  if (ec || size >= bytes)
    return !ec;
  std::string block(1 << 20, '\0');
  std::mt19937_64 random(bytes);
  for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
    const std::uint64_t word = random();
    std::memcpy(block.data() + i, &word, 8);
  }
  std::ofstream out(name, std::ios::binary | std::ios::app);
  for (std::uint64_t left = bytes - size; left > 0 && out;) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
    out.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  return static_cast<bool>(out);
}

int Fail(const std::string& tool, const std::string& design) {
  std::fprintf(stderr, "%s: %s: errors (stand-in told to fail)\r\n",
               tool.c_str(), design.c_str());
  return 1;
}

// The design the make tool implements: the netlist synthesis left
// (wir\<stem>.1) for a VHDL or ABEL design, else the design's sheets.
void ReadDesign(InputFiles& inputs, const std::string& stem) {
  const std::filesystem::path netlist =
      AnyCase(std::filesystem::path("wir") / (stem + ".1"));
  std::error_code ec;
  if (std::filesystem::exists(netlist, ec))
    inputs.IfPresent(netlist);
  else
    inputs.Sheets(stem);
}

// The value after "key=" on the option file's lines, empty when none.
std::vector<std::string> ValuesOf(const std::string& text,
                                  const std::string& key) {
  std::vector<std::string> values;
  const std::string wanted = " " + key + "=";
  for (std::size_t at = text.find(wanted); at != std::string::npos;
       at = text.find(wanted, at + 1)) {
    const std::size_t from = at + wanted.size();
    std::string value =
        text.substr(from, text.find_first_of("\r\n", from) - from);
    while (!value.empty() && value.back() == ' ')
      value.pop_back();
    if (!value.empty())
      values.push_back(value);
  }
  return values;
}

// The first line of the text that starts with the key, empty when none.
std::string LineOf(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0)
      return line;
  return {};
}

bool Has(const std::string& text, const std::string& word) {
  return text.find(word) != std::string::npos;
}

// The number after "key=" in the text, or after the switch word ("-R "),
// else the fallback.
int NumberAfter(const std::string& text, const std::string& key, int fallback) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos)
    return fallback;
  return std::atoi(text.c_str() + at + key.size());
}

// What the options KELT wrote make of the design: the efforts from HTR.PRO
// (or the VGN switches of the older families), the switches from the
// profile's option lines and -b. The figures follow from them and from the
// design's name alone, so equal options give equal figures.
std::vector<std::string> Figures(const std::vector<std::string>& args,
                                 const std::string& design,
                                 const std::string& htr,
                                 const std::string& zpf) {
  const std::string vgn = LineOf(zpf, "Options VGN");
  const std::string kmods = LineOf(zpf, "Options KMODS");
  const std::string qdlprep = LineOf(zpf, "Options QDLPREP");
  const std::string qdlmap = LineOf(zpf, "Options QDLMAP");
  const int vgnPlacement = Has(vgn, "-Y") ? 3 : Has(vgn, "-Q") ? 1 : 4;
  const int placement = NumberAfter(htr, "placer_effort=", vgnPlacement);
  const int routing =
      NumberAfter(htr, "router_effort=", NumberAfter(vgn, "-R ", 2));
  bool buffers = false;
  for (const std::string& a : args)
    buffers = buffers || a == "-b";
  unsigned seed = 0;
  for (unsigned char c : design)
    seed = seed * 31 + std::toupper(c);
  double fmax = 40.0 + (seed % 20) + 4.5 * placement + 3.0 * routing;
  // More effort buys speed with area: placement spreads the logic out.
  int clbs = 80 + static_cast<int>(seed % 60) + 3 * routing + 2 * placement;
  // Each switch's effect on speed and area.
  struct Effect {
    bool on;
    double speed;
    int area;
  };
  const Effect effects[] = {
      {Has(kmods, "mergeio=true"), 2.5, -4},
      {Has(kmods, "archopt=true"), 4.0, 6},
      {Has(kmods, "reg_rlocs=true"), 1.5, 0},
      {Has(htr, "path_timing=false"), -7.0, 0},
      {Has(htr, "route_thru_bufg=never"), -1.0, 0},
      {Has(qdlprep, "savesig=true"), 0.0, 9},
      {Has(qdlmap, "-F"), -1.5, -12},
      {buffers, 0.5, 0},
  };
  for (const Effect& e : effects)
    if (e.on) {
      fmax += e.speed;
      clbs += e.area;
    }
  char frequency[64];
  std::snprintf(frequency, sizeof frequency, "%.1f", fmax);
  char delay[64];
  std::snprintf(delay, sizeof delay, "%.2f", 1000.0 / fmax);
  return {"Placement effort: " + std::to_string(placement),
          "Routing effort: " + std::to_string(routing),
          "CLBs used: " + std::to_string(clbs) + " of 400",
          "Maximum frequency: " + std::string(frequency) + " MHz",
          "Worst path delay: " + std::string(delay) + " ns"};
}

// qbuild [-b] -p part design target: reads its parameters (HTR.PRO, and
// what its include= lines name), the profile ZPF.PRO, the design, and the
// guide and constraints files HTR.PRO names.
int Qbuild(const ImplementationToolRun& run) {
  const std::vector<std::string> names = Names(run.args, {"-p"});
  if (names.size() < 2)
    return Fail("qbuild", "usage: qbuild [-b] -p part design target");
  InputFiles inputs;
  const std::string htr = inputs.OptionFile("HTR.PRO");
  const std::string zpf = inputs.IfPresent("ZPF.PRO");
  ReadDesign(inputs, names[0]);
  for (const char* key : {"guide", "cstfile"})
    for (const std::string& file : ValuesOf(htr, key))
      inputs.IfPresent(file);
  if (inputs.Failed())
    return ReportUnreadable("qbuild", inputs);
  if (run.fail)
    return Fail("qbuild", names[0]);
  const std::string part = OptionValue(run.args, "-p");
  WriteTimingData(names[0], part, "qdlba.qdl");
  std::vector<std::string> report = {"qbuild:" + Joined(run.args),
                                     "part " + part, "design " + names[0],
                                     "target " + names[1]};
  for (const std::string& line : Figures(run.args, names[0], htr, zpf))
    report.push_back(line);
  report.push_back("0 error(s)");
  WriteLines(names[0] + ".OUT", report);
  WriteLines(names[1], WithStamp({"bitstream of " + names[0] + " for " + part},
                                 run.stamp));
  PadTo(names[1], run.outputBytes);
  return 0;
}

// epfit -p part -u options [-s signature] design [design.prg]: reads the
// options file (EPFIT.OPT, and what its include= lines name) and the design.
int Epfit(const ImplementationToolRun& run) {
  const std::vector<std::string> names = Names(run.args, {"-p", "-u", "-s"});
  if (names.empty())
    return Fail("epfit", "usage: epfit -p part -u options design");
  InputFiles inputs;
  const std::string options = OptionValue(run.args, "-u");
  if (!options.empty())
    inputs.OptionFile(options);
  ReadDesign(inputs, names[0]);
  if (inputs.Failed())
    return ReportUnreadable("epfit", inputs);
  if (run.fail)
    return Fail("epfit", names[0]);
  const std::string signature = OptionValue(run.args, "-s");
  WriteTimingData(names[0], OptionValue(run.args, "-p"), "sptime.qdl");
  const std::string output = names.size() > 1 ? names[1] : names[0] + ".jed";
  WriteLines(output,
             WithStamp({"epfit:" + Joined(run.args), "signature " + signature},
                       run.stamp));
  PadTo(output, run.outputBytes);
  return 0;
}

// tanlz, pinkeep and mkimage: design first, output named after it; each
// works from the translation the fitter left.
int ByDesign(const std::string& tool, const std::string& extension,
             const ImplementationToolRun& run) {
  if (run.args.empty())
    return Fail(tool, "no design given");
  InputFiles inputs;
  inputs.IfPresent(run.args.front() + ".QZB");
  if (inputs.Failed())
    return ReportUnreadable(tool, inputs);
  if (run.fail)
    return Fail(tool, run.args.front());
  WriteLines(run.args.front() + extension, {tool + ":" + Joined(run.args)});
  return 0;
}

} // namespace

std::optional<int> RunImplementationTool(const std::string& tool,
                                         const ImplementationToolRun& run) {
  if (tool == "qbuild")
    return Qbuild(run);
  if (tool == "epfit")
    return Epfit(run);
  if (tool == "tanlz")
    return ByDesign(tool, ".tim", run);
  if (tool == "pinkeep")
    return ByDesign(tool, ".vmf", run);
  if (tool == "mkimage")
    return ByDesign(tool, ".img", run);
  return std::nullopt;
}

} // namespace kelt::standin
