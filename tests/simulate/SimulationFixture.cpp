// Project directory, tool scripts and the playing launcher for the
// simulation tests.
#include "SimulationFixture.h"

#include "core/FileLayer.h"
#include "project/ProjectIni.h"
#include "project/ProjectStatus.h"
#include "simulate/SimulationOptions.h"
#include "simulate/SimulatorScript.h"
#include "tests/support/Environment.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelt::test {
namespace {

// Builds a throw-away project for the simulation tests and plays the tools that the tested code
// starts. The SimulationProject constructor writes tool scripts and KELT.INI, makes the project
// current and fills the status table. PlayingLauncher installs itself as the launcher port,
// records a command, then runs a batch file under /bin/sh or calls the function registered for the
// program. The tools set up here append to one tools.journal, which ToolJournal reads back.
// Directory, PATH, status table and port are process-wide, so projects that overlap must end in
// reverse order.
std::string Lower(std::string text) {
  // The unsigned char matters: std::tolower is undefined for the negative values that a plain char
  // can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  return text;
}

// Gives the key used in tools: "bin/SIMORA.EXE" becomes "simora". A batch file keeps its
// extension, so runTsim.bat is found under "runtsim.bat".
std::string ToolKey(const std::string& program) {
  std::string name = Lower(std::filesystem::path(program).filename().string());
  if (name.size() > 4 && name.substr(name.size() - 4) == ".exe") {
    name.resize(name.size() - 4);
  }
  return name;
}

bool EndsWithBat(const std::string& program) {
  const std::string lower = Lower(program);
  return lower.size() > 4 && lower.substr(lower.size() - 4) == ".bat";
}

// Runs a batch file under /bin/sh and waits for it.
bool RunBatch(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string> words = {"/bin/sh", path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) {
    // These pointers lead into the strings of words, which must therefore stay unchanged until
    // execv has used them.
    argv.push_back(w.data());
  }
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv("/bin/sh", argv.data());
    // Reached only if execv fails. _exit ends the child without flushing the stdio buffers copied
    // from the test process or running its exit handlers.
    _exit(127);
  }
  int status = 0;
  // True means that the batch was started and waited for; its exit status is not passed on.
  return pid > 0 && waitpid(pid, &status, 0) == pid;
}

constexpr const char* kScriptTools[] = {"snl", "simprep"};

std::string ToolScript(const std::string& tool) {
  std::string upper = tool;
  std::transform(
      upper.begin(), upper.end(), upper.begin(),
      [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // For snl the script appends "snl:" and its arguments to the journal, empties or creates
  // plderfil.err and prints $SNL_OUTPUT. The '%s' format keeps percent signs and backslashes in
  // the text as they are.
  return "#!/bin/sh\n"
         "j=\"$PWD/tools.journal\"\n"
         "echo '" +
         tool +
         ":' >> \"$j\"\n"
         "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$j\"; done\n"
         ": > plderfil.err\n"
         "printf '%s' \"$" +
         upper + "_OUTPUT\"\n" +
         (tool == "simprep" ? "printf '%s' \"$SIMPREP_OUTPUT\" > simprep.out\n"
                            : "");
}

} // namespace

// The current port is read in the initialiser, before the body replaces it; the other way round
// this object would become its own predecessor.
PlayingLauncher::PlayingLauncher() : m_previous(&Launcher()) {
  SetLauncherPort(this);
}

PlayingLauncher::~PlayingLauncher() {
  SetLauncherPort(m_previous == this ? nullptr : m_previous);
}

std::vector<std::string> PlayingLauncher::Texts() const {
  std::vector<std::string> texts;
  for (const StartedCommand& c : started) {
    texts.push_back(c.text);
  }
  return texts;
}

StartResult PlayingLauncher::Start(const Command& command, WindowStyle style,
                                   Lifetime /*lifetime*/) {
  // Recorded before the program is looked up, so a start that fails is listed too.
  started.push_back(
      {command.Text(), command.Program(), command.Arguments(), style});
  const std::string program = command.Program();
  if (EndsWithBat(program)) {
    // Checked even when a function in tools plays the batch, so a run that never wrote its batch
    // file fails here.
    if (!Exist(program)) {
      return {false, 0, "not found"};
    }
    auto it = tools.find(ToolKey(program));
    if (it != tools.end()) {
      it->second(command.Arguments());
    } else if (!RunBatch(ResolvePath(program), command.Arguments())) {
      return {false, 0, "could not run"};
    }
    // The program has already finished at this point, as functions and batches both run to their
    // end inside Start; IsAlive answers false to match.
    return {true, 4242, {}};
  }
  auto it = tools.find(ToolKey(program));
  if (it == tools.end()) {
    return {false, 0, "not found"};
  }
  it->second(command.Arguments());
  return {true, 4242, {}};
}

std::string PlayingLauncher::FindProgram(const std::string& word) {
  return tools.count(ToolKey(word)) ? word : std::string();
}

KeysResult PlayingLauncher::SendKeys(const std::string& group) {
  keys.push_back(group);
  return {true, {}};
}

SimulationProject::SimulationProject(const std::string& designName,
                                     const std::string& designType,
                                     const std::string& family,
                                     const std::string& designPart) {
  m_previousDirectory = std::filesystem::current_path().string();
  const char* path = std::getenv("PATH");
  m_previousPath = path ? path : "";

  const std::string bin = dir.MakeDir("bin");
  for (const char* tool : kScriptTools) {
    const std::string file =
        dir.Write(std::string("bin/") + tool, ToolScript(tool));
    chmod(file.c_str(), 0755);
    SetToolOutput(tool, "");
  }
  // The script directory comes first so that its snl and simprep win over installed ones; the old
  // PATH stays for the shell's own needs.
  kelt::test::SetEnvironment("PATH", (bin + ":" + m_previousPath).c_str());

  const std::string project = dir.MakeDir("proj");
  std::filesystem::current_path(project);
  dir.Write("proj/KELT.INI", "[settings]\r\ndesign_type=" + designType +
                                 "\r\ndesign_name=" + designName +
                                 "\r\ndesign_part=" + designPart +
                                 "\r\nfamily_type=" + family + "\r\n");
  // The table outlives a project, so values of an earlier test are cleared first. The loop relies
  // on the keys being consecutive numbers.
  for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key) {
    ProjectStatus(key, STATUS_RESET);
  }
  ProjectStatus(STATUS_PROJECT, project);
  ProjectStatus(STATUS_DESIGN_NAME, designName);
  ProjectStatus(STATUS_DESIGN_TYPE, designType);
  if (!family.empty()) {
    ProjectStatus(STATUS_FAMILY, family);
  }
  InitSimulationOptions();
  SetSimulatorLaunch("", "");

  // Notepad and the window tools are played in-process: they journal like
  // the scripts; simprep also writes simprep.out from SIMPREP_OUTPUT.
  for (const char* name : {"notepad", "simora", "wavel", "vhdl", "simprep"}) {
    const std::string tool = name;
    // The journal's path is fixed now, whereas simprep.out below is relative and lands in whatever
    // directory is current when the tool runs.
    const std::string journal = project + "/tools.journal";
    launcher.tools[tool] = [tool,
                            journal](const std::vector<std::string>& args) {
      std::ofstream out(journal, std::ios::app | std::ios::binary);
      out << tool << ":\n";
      for (const std::string& a : args) {
        out << a << "\n";
      }
      if (tool == "simprep") {
        const char* text = std::getenv("SIMPREP_OUTPUT");
        std::ofstream("simprep.out", std::ios::binary) << (text ? text : "");
      }
    };
  }
}

SimulationProject::~SimulationProject() {
  std::error_code ignored;
  // Done before the members are destroyed, the temporary directory among them. The error_code form
  // keeps a failed change from throwing out of the destructor.
  std::filesystem::current_path(m_previousDirectory, ignored);
  kelt::test::SetEnvironment("PATH", m_previousPath.c_str());
  for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key) {
    ProjectStatus(key, STATUS_RESET);
  }
}

std::string SimulationProject::Ini(const std::string& key) const {
  return ReadIni(kSettingsSection, key, "", 100, ProjectIniPath());
}

void SimulationProject::SetIni(const std::string& key,
                               const std::string& value) const {
  WriteIni(kSettingsSection, key, value, ProjectIniPath());
}

std::vector<std::string> SimulationProject::ToolJournal() const {
  std::vector<std::string> lines;
  std::istringstream in(dir.Read("proj/tools.journal"));
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// For "snl" this sets SNL_OUTPUT. Call it after making the project, whose constructor sets the
// outputs of the script tools to empty.
void SimulationProject::SetToolOutput(const std::string& tool,
                                      const std::string& text) {
  std::string upper = tool;
  std::transform(
      upper.begin(), upper.end(), upper.begin(),
      [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  kelt::test::SetEnvironment((upper + "_OUTPUT").c_str(), text.c_str());
}

} // namespace kelt::test
