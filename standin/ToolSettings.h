// The run's identity and switches, shared by the stand-in's console and
// window parts: the tool's name, its journal and its settings from the
// environment (KELT_STANDIN_<TOOL>_<SETTING>, else KELT_STANDIN_<SETTING>;
// every setting is listed in README.md).
#pragma once

#include <string>
#include <vector>

namespace kelt::standin {

void SetToolName(const std::string& name);
const std::string& ToolName();

// Appends one record (format in JournalFormat.h) to the journal named by
// KELT_STANDIN_JOURNAL, when there is one.
void Journal(const std::string& event, const std::vector<std::string>& fields);

// The setting for this tool, else for all tools; empty when unset.
std::string Setting(const std::string& name);
// A setting that is set and not "0".
bool Flag(const std::string& name);

} // namespace kelt::standin
