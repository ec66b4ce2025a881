// The one way a test waits: until a condition holds or the time is up, with
// the test's event loop running meanwhile, so that the program's signals,
// timers, child processes and X events are served while the test waits for
// a file, a journal line, a window or the end of a process. Nothing sleeps:
// the loop sleeps in the event dispatcher and looks at the condition again
// every few milliseconds, when a watched file changes, and at the end.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace kelt::test {

inline constexpr std::chrono::milliseconds kWaitTimeout =
    std::chrono::seconds(20);

// True as soon as the condition holds; false once the timeout has passed
// and it still does not. With `file`, the condition is also looked at
// again the moment that file is created or written (a journal, a log), so
// a wait for it ends as soon as it has changed. Needs the test's
// QCoreApplication (or one of its subclasses): without one the test fails
// at once.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& holds,
                             std::chrono::milliseconds timeout = kWaitTimeout,
                             const std::string& file = {});

} // namespace kelt::test
