// Changes to the test's environment while Qt runs. They go through Qt's own
// functions, which hold the lock Qt takes to read the environment: a thread
// Qt starts (the X connection's reader, say) reads it as it begins, which
// on a loaded machine can be well after the test has begun, and a plain
// setenv meanwhile moves the variables from under that read.
#pragma once

#include <QByteArray>

namespace kelt::test {

inline void SetEnvironment(const char* name, const char* value) {
  qputenv(name, QByteArray(value));
}

inline void UnsetEnvironment(const char* name) {
  qunsetenv(name);
}

} // namespace kelt::test
