// The lists of a step's observed inputs.
#include "StepInputsText.h"

#include "record/ObservedInputs.h"

namespace kelt::flow {
namespace {

// Turns a step's recorded facts into display lines: StepInputLines sorts the inputs by whether
// they existed, writes a heading, then passes each group to the helper here, which adds nothing
// for an empty group, so that no title stands without files under it.
void List(std::vector<std::string>& lines, const char* title,
          const std::vector<const FileFacts*>& files,
          const std::string& project) {
  if (files.empty())
    return;
  lines.emplace_back(title);
  for (const FileFacts* f : files)
    lines.push_back("  " + ShownName(f->path, project) +
                    (f->by.empty() ? std::string() : " (" + f->by + ")"));
}

} // namespace

std::vector<std::string> StepInputLines(const UpdateNode& node,
                                        const std::string& designName,
                                        const StepFacts& facts,
                                        const std::string& project,
                                        const TimeText& time) {
  // The groups hold pointers into facts, which outlives them, and keep its order.
  std::vector<const FileFacts*> read, missing, wrote;
  for (const FileFacts& f : facts.inputs)
    (f.exists ? read : missing).push_back(&f);
  for (const FileFacts& f : facts.written)
    wrote.push_back(&f);
  std::vector<std::string> lines;
  // The observed flag changes only the wording, here and in the next two titles; the files are
  // grouped the same way in both cases.
  lines.push_back(std::string(node.title) + " of " + designName +
                  ", last good run " + time(FromNs(facts.startedNs)) +
                  (facts.observed ? ": as its tools were observed"
                                  : ": its tools were not observed; the "
                                    "files its rule names"));
  List(lines, facts.observed ? "read or ran:" : "inputs:", read, project);
  List(lines, facts.observed ? "looked for, missing:" : "missing:", missing,
       project);
  List(lines, "wrote:", wrote, project);
  return lines;
}

} // namespace kelt::flow
