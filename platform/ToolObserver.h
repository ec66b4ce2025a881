// Starting a tool under the observer program (kelt-observe), which traces
// it and everything it starts and leaves the list of what they did to
// files; reading that list back once the run has ended.
#pragma once

#include "core/AccessList.h"

#include <optional>
#include <string>
#include <vector>

namespace kelt {

// The observer program: KELT_OBSERVER when set, else kelt-observe beside
// KELT's own program or in its libexec directory; empty when there is none.
std::string ObserverProgram();

// A start wrapped by the observer: the words to execute and the list file.
struct ObservedStart {
  std::vector<std::string> words;
  std::string listFile;
};

// The words of a start run under the observer; std::nullopt with `why`
// set when it cannot be (no observer program, no list file).
std::optional<ObservedStart> UnderObserver(std::vector<std::string> words,
                                           std::string& why);

// The list the observer left, removed once read; std::nullopt when it
// left none (it was killed with its tool) or one that cannot be read.
std::optional<AccessList> TakeAccessList(const std::string& listFile);

} // namespace kelt
