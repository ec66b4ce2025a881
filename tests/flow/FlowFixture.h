// A project on disk for the flow tests: files with set stamps, and runs in
// a real run record beside them. Times are written "t+N", N seconds after a
// fixed base, so reasons can be compared whole.
#pragma once

#include "flow/FlowMonitor.h"
#include "record/RunRecord.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace kelt::flow::test {

inline const RunClock::time_point kBase =
    RunClock::time_point(std::chrono::seconds(1'800'000'000));

inline RunClock::time_point At(int seconds) {
  return kBase + std::chrono::seconds(seconds);
}

inline std::string TestTime(RunClock::time_point t) {
  return "t+" + std::to_string(
                    std::chrono::duration_cast<std::chrono::seconds>(t - kBase)
                        .count());
}

class FlowProject : public ::testing::Test {
protected:
  // Writes a file (directories made) with its last-write stamp at t+seconds.
  void File(const std::string& name, int seconds,
            const std::string& bytes = "x") {
    const std::string path = dir.Write(name, bytes);
    std::filesystem::last_write_time(
        path, std::chrono::file_clock::from_sys(At(seconds)));
  }
  // A finished run of a step for the design, alone in its session unless
  // one is given.
  RunRow Run(ChartStep step, const std::string& command, int start, int end,
             int exitCode = 0, std::int64_t session = 0) {
    RunRow run;
    run.session = session != 0 ? session : ++m_session;
    run.step = step;
    run.design = design.designName;
    run.command = command;
    run.directory = dir.Path();
    run.started = At(start);
    run.ended = At(end);
    run.waited = true;
    run.exited = true;
    run.exitCode = exitCode;
    return run;
  }
  void Record(const RunRow& run) {
    ASSERT_TRUE(record.Add(run)) << record.Error();
  }
  StepStatus Derive(ChartStep step) {
    return DeriveStepStatus(step, GatherInputs(design, record), &TestTime);
  }

  void SetUp() override {
    design = {dir.Path(), "top.1", "SCHEMATIC", "QF1200"};
    ASSERT_TRUE(record.Open(dir / kRunRecordFileName)) << record.Error();
  }

  kelt::test::TempDir dir;
  DesignFiles design;
  RunRecord record;

private:
  std::int64_t m_session = 100;
};

} // namespace kelt::flow::test
