// The status table: the current project, design and device, process-wide.
// One accessor reads and writes it; see ProjectStatus below.
#pragma once

#include <functional>
#include <string>

namespace kelt {

inline constexpr int STATUS_DESIGN_NAME = 0;
inline constexpr int STATUS_DESIGN_TYPE = 1;
inline constexpr int STATUS_PROJECT = 2;
inline constexpr int STATUS_FAMILY = 3;
inline constexpr int STATUS_DEVICE = 4;
inline constexpr int STATUS_SPEED = 5;
inline constexpr int STATUS_PACKAGE = 6;
inline constexpr int STATUS_PART = 7;

// Passed as the new value to clear an entry; never stored.
inline constexpr const char* STATUS_RESET = "STATUS_RESET";

// Empty value: read. STATUS_RESET: clear. Anything else: replace. Returns the
// entry's text after the update; an unknown key changes nothing and gives "".
std::string ProjectStatus(int key, const std::string& value = {});

// Called with the new text after every write of STATUS_DESIGN_NAME (also a
// clear, and also when the text did not change); reads do not call it. The
// synthesis module installs it; an empty function removes it.
using DesignNameHook = std::function<void(const std::string&)>;
void SetDesignNameHook(DesignNameHook hook);

// Called with the new text after every write of STATUS_FAMILY (also a
// clear): whatever depends on the family follows it from the moment it is
// known. The main window installs it; an empty function removes it.
using FamilyHook = std::function<void(const std::string&)>;
void SetFamilyHook(FamilyHook hook);

} // namespace kelt
