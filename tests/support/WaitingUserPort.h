// The recording user port for end-to-end tests: letting events run turns the
// Qt event loop and a wait really waits (with the loop running), so the
// launcher's pauses, before keys and for windows, pass as they would for a
// user while the real programs and the X server go on meanwhile.
#pragma once

#include "tests/support/RecordingUserPort.h"

namespace kelt::test {

class WaitingUserPort final : public RecordingUserPort {
public:
  void ProcessEvents() override;
  void WaitFor(std::chrono::milliseconds duration) override;
};

} // namespace kelt::test
