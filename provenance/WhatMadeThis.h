// What the "What made this?" window shows for a step of the open design:
// the statement beside each product its update steps made, in words with
// the chain up to the sources, and each one's check as things are now
// (the signature with the configured key, the products, the device, the
// options, the tools and the inputs), as `kelt --provenance` and
// `kelt --verify` give them.
#pragma once

#include "StatementCheck.h"

#include "flow/UpdateGraph.h"
#include "record/RunRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelt::provenance {

struct MadeAnswer {
  std::string statement; // the statement file
  std::vector<std::string> lines;
  CheckResult check;
};

struct WhatMade {
  std::string title; // "What made COUNTER.bit?"
  std::vector<MadeAnswer> answers;
  // Said instead when there is no statement to show, or besides: the run
  // asked about is not the one the statement is of.
  std::string note;
};

// The options of a step and the device as the open project has them now.
CheckContext ContextAsNow();

// `session`: the session of the run asked about in History (0: the last
// good one, whose statement is beside the products); the record tells
// whether the statement is of that session.
WhatMade WhatMadeStep(const flow::DesignFiles& design, ChartStep step,
                      std::int64_t session, flow::RunRecord* record);

} // namespace kelt::provenance
