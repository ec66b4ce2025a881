// Taking one variant of an exploration back into the project (Adopt): what
// its run made replaces the project's files, but only where the project's
// own file is still as it was when the exploration began, which the
// exploration records in explore/project.facts.
#pragma once

#include <string>

namespace kelt::flow {

// Records the facts (size, time, hash) of the project's top-level files
// in explore/. Empty text, or why not.
std::string RecordProjectAtStart(const std::string& project);

// Takes variant `number` back into the project: its profile files
// (ZPF.PRO, HTR.PRO), its options as the project's kept choices (and this
// program run's implementation options), then what its implementation
// made (the products its run record names, and its tools' logs), and adds
// its good implementation runs to the project's run record, so the
// implementation counts as done. Nothing else of the copy is taken: the
// project's other files are the user's. Empty text, or why not, with
// nothing changed: a variant that did not succeed is not taken, nor one
// whose files would replace a file of the project changed since the
// exploration began.
std::string AdoptVariant(const std::string& project, const std::string& design,
                         int number);

} // namespace kelt::flow
