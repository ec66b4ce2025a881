// Tools, "Rebuild and Compare..." in the window: the current design's
// implementation (its vendor chain, after the synthesis for a VHDL or ABEL
// design) rebuilt in a scratch copy while the project is held, the answer
// in a box and on the message line, kept in the run record for the pane.
#pragma once

namespace kelt::flow {

void RebuildAndCompare();

} // namespace kelt::flow
