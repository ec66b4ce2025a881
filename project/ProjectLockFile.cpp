// The lock file's lines and the judgement of its owner.
#include "ProjectLockFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace kelt::flow {
namespace {

constexpr std::string_view kStartKey = "start=";
constexpr std::string_view kProjectKey = "project=";

// A path on one line: '%', CR and LF escaped as %25, %0D, %0A.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '%')
      out += "%25";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else
      out += c;
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const std::string_view code = text.substr(i + 1, 2);
    if (code == "25")
      out += '%';
    else if (code == "0D")
      out += '\r';
    else if (code == "0A")
      out += '\n';
    else
      return std::nullopt;
    i += 2;
  }
  return out;
}

template <typename T> bool Number(std::string_view text, T& value) {
  if (text.empty())
    return false;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// A line as written: no CR, LF or NUL inside.
bool OneLine(const std::string& text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

} // namespace

std::string FormatLockFile(const LockOwner& owner) {
  auto line = [](const std::string& text) {
    return (OneLine(text) ? text : std::string()) + "\n";
  };
  std::string text = std::to_string(owner.pid) + "\n" + line(owner.program) +
                     line(owner.host) + line(owner.machineId) +
                     line(owner.bootId);
  if (owner.startTicks)
    text += std::string(kStartKey) + std::to_string(*owner.startTicks) + "\n";
  if (!owner.project.empty())
    text += std::string(kProjectKey) + Escape(owner.project) + "\n";
  return text;
}

std::optional<LockOwner> ParseLockFile(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    // A last line without its end was cut short while being written.
    if (end == std::string_view::npos)
      return std::nullopt;
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    bytes.remove_prefix(end + 1);
  }
  LockOwner owner;
  if (lines.empty() || !Number(lines[0], owner.pid) || owner.pid <= 0)
    return std::nullopt;
  std::string* const fixed[] = {&owner.program, &owner.host, &owner.machineId,
                                &owner.bootId};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // No lock of KELT's or Qt's holds these inside a line.
    if (line.find_first_of(std::string_view("\r\0", 2)) !=
        std::string_view::npos)
      return std::nullopt;
    if (i <= 4) {
      *fixed[i - 1] = std::string(line);
    } else if (line.substr(0, kStartKey.size()) == kStartKey) {
      std::uint64_t ticks = 0;
      if (!Number(line.substr(kStartKey.size()), ticks))
        return std::nullopt;
      owner.startTicks = ticks;
    } else if (line.substr(0, kProjectKey.size()) == kProjectKey) {
      const std::optional<std::string> project =
          Unescape(line.substr(kProjectKey.size()));
      if (!project || project->empty())
        return std::nullopt;
      owner.project = *project;
    }
    // Lines a later version adds are no concern of this one.
  }
  return owner;
}

OwnerState JudgeOwner(const LockOwner& owner, const LockHere& here) {
  // The machine id decides where it is known; the host name is all an old
  // lock may have.
  bool sameMachine = owner.host.empty() || owner.host == here.host;
  if (!owner.machineId.empty() && !here.machineId.empty())
    sameMachine = owner.machineId == here.machineId;
  if (!sameMachine)
    return OwnerState::Elsewhere;
  // Started before this machine's last boot.
  if (!owner.bootId.empty() && !here.bootId.empty() &&
      owner.bootId != here.bootId)
    return OwnerState::Gone;
  const ProcessSeen seen = here.process(owner.pid);
  if (!seen.runs)
    return OwnerState::Gone;
  if (owner.startTicks) {
    // Another process that got the number since (a start that cannot be
    // read proves nothing).
    if (seen.startTicks && *owner.startTicks != *seen.startTicks)
      return OwnerState::Gone;
  } else {
    // A lock of old has only the program's name to tell a process that
    // got the number by.
    const std::string running = here.program(owner.pid);
    if (!running.empty() && !owner.program.empty() &&
        running != QFileInfo(QString::fromStdString(owner.program))
                       .fileName()
                       .toStdString())
      return OwnerState::Gone;
  }
  // Copied here with its project while it ran: its owner runs on the other.
  if (!owner.project.empty() && !here.sameProject(owner.project))
    return OwnerState::Gone;
  return OwnerState::Running;
}

ProcessSeen SeeProcess(std::int64_t pid) {
  ProcessSeen seen;
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
    return seen;
  seen.runs = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
  if (!seen.runs)
    return seen;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream text;
  text << in.rdbuf();
  const std::string stat = text.str();
  // The name in parentheses may hold blanks and parentheses itself.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos)
    return seen;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // After the name: state (3rd field) ... starttime (22nd).
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field))
      return seen;
  std::uint64_t ticks = 0;
  if (Number(std::string_view(field), ticks))
    seen.startTicks = ticks;
  return seen;
}

LockHere ThisMachine(const std::string& projectDirectory) {
  LockHere here;
  here.host = QSysInfo::machineHostName().toStdString();
  here.machineId = QSysInfo::machineUniqueId().toStdString();
  here.bootId = QSysInfo::bootUniqueId().toStdString();
  here.process = &SeeProcess;
  here.program = [](std::int64_t pid) {
    // What Qt's lock file wrote as the program: its file's name.
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink(
        "/proc/" + std::to_string(pid) + "/exe", error);
    std::string name = error ? std::string() : exe.filename().string();
    constexpr std::string_view kDeleted = " (deleted)";
    if (name.size() > kDeleted.size() &&
        name.compare(name.size() - kDeleted.size(), kDeleted.size(),
                     kDeleted) == 0)
      name.resize(name.size() - kDeleted.size());
    return name;
  };
  here.sameProject = [projectDirectory](const std::string& directory) {
    std::error_code error;
    return std::filesystem::equivalent(directory, projectDirectory, error);
  };
  return here;
}

} // namespace kelt::flow
