// The implementation tools' stand-in behaviours.
#include "ImplementationTools.h"

#include <cstdio>
#include <fstream>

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

int Fail(const std::string& tool, const std::string& design) {
  std::fprintf(stderr, "%s: %s: errors (stand-in told to fail)\r\n",
               tool.c_str(), design.c_str());
  return 1;
}

// qbuild [-b] -p part design target
int Qbuild(const ImplementationToolRun& run) {
  const std::vector<std::string> names = Names(run.args, {"-p"});
  if (names.size() < 2)
    return Fail("qbuild", "usage: qbuild [-b] -p part design target");
  if (run.fail)
    return Fail("qbuild", names[0]);
  const std::string part = OptionValue(run.args, "-p");
  WriteTimingData(names[0], part, "qdlba.qdl");
  WriteLines(names[0] + ".OUT",
             {"qbuild:" + Joined(run.args), "part " + part,
              "design " + names[0], "target " + names[1], "0 error(s)"});
  WriteLines(names[1], {"bitstream of " + names[0] + " for " + part});
  return 0;
}

// epfit -p part -u options [-s signature] design [design.prg]
int Epfit(const ImplementationToolRun& run) {
  const std::vector<std::string> names = Names(run.args, {"-p", "-u", "-s"});
  if (names.empty())
    return Fail("epfit", "usage: epfit -p part -u options design");
  if (run.fail)
    return Fail("epfit", names[0]);
  const std::string signature = OptionValue(run.args, "-s");
  WriteTimingData(names[0], OptionValue(run.args, "-p"), "sptime.qdl");
  const std::string output = names.size() > 1 ? names[1] : names[0] + ".jed";
  WriteLines(output, {"epfit:" + Joined(run.args), "signature " + signature});
  return 0;
}

// tanlz, pinkeep and mkimage: design first, output named after it.
int ByDesign(const std::string& tool, const std::string& extension,
             const ImplementationToolRun& run) {
  if (run.args.empty())
    return Fail(tool, "no design given");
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
