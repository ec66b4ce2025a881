// The process table from /proc.
#include "ProcessTree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace kelt {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// "pid (name) state parent group session ...": the name may hold blanks and
// parentheses, so the fields are read after the last ')'.
bool ParseStat(const std::string& stat, ProcessEntry& entry) {
  const std::size_t open = stat.find('(');
  const std::size_t close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open ||
      close + 2 >= stat.size())
    return false;
  entry.name = stat.substr(open + 1, close - open - 1);
  long long parent = 0;
  long long group = 0;
  long long session = 0;
  std::istringstream in(stat.substr(close + 2));
  if (!(in >> entry.state >> parent >> group >> session))
    return false;
  entry.parent = parent;
  entry.group = group;
  entry.session = session;
  return true;
}

} // namespace

std::vector<ProcessEntry> ProcessTable() {
  std::vector<ProcessEntry> table;
  DIR* proc = ::opendir("/proc");
  if (!proc)
    return table;
  while (const dirent* item = ::readdir(proc)) {
    const char* name = item->d_name;
    if (!*name || !std::all_of(name, name + std::strlen(name),
                               [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const std::string base = std::string("/proc/") + name;
    ProcessEntry entry;
    entry.pid = std::stoll(name);
    // A process's directory belongs to the user it runs as.
    struct stat owner {};
    if (::stat(base.c_str(), &owner) != 0 ||
        !ParseStat(ReadWhole(base + "/stat"), entry))
      continue; // ended meanwhile
    entry.user = owner.st_uid;
    table.push_back(std::move(entry));
  }
  ::closedir(proc);
  return table;
}

std::vector<std::int64_t> SessionMembers(std::int64_t session) {
  std::vector<std::int64_t> members;
  for (const ProcessEntry& p : ProcessTable())
    if (p.session == session && p.Live())
      members.push_back(p.pid);
  return members;
}

std::vector<std::int64_t> ChildrenOf(std::int64_t parent) {
  std::vector<std::int64_t> children;
  for (const ProcessEntry& p : ProcessTable())
    if (p.parent == parent && p.Live())
      children.push_back(p.pid);
  return children;
}

std::vector<std::int64_t> Descendants(const std::vector<ProcessEntry>& table,
                                      std::int64_t ancestor) {
  std::multimap<std::int64_t, const ProcessEntry*> children;
  for (const ProcessEntry& p : table)
    children.emplace(p.parent, &p);
  std::vector<std::int64_t> found;
  std::vector<std::int64_t> parents = {ancestor};
  // Each process is seen once, even in a table read while numbers were
  // reused.
  std::set<std::int64_t> seen = {ancestor};
  while (!parents.empty()) {
    const std::int64_t parent = parents.back();
    parents.pop_back();
    const auto [first, last] = children.equal_range(parent);
    for (auto it = first; it != last; ++it) {
      const ProcessEntry& child = *it->second;
      if (!seen.insert(child.pid).second)
        continue;
      // A zombie has no children of its own left, but is no live process.
      if (child.Live())
        found.push_back(child.pid);
      parents.push_back(child.pid);
    }
  }
  return found;
}

std::string ProcFile(std::int64_t pid, const char* name) {
  return ReadWhole("/proc/" + std::to_string(pid) + "/" + name);
}

} // namespace kelt
