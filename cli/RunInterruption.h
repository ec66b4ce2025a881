// The record of what interrupted a run without windows from outside: Ctrl-C,
// a hang-up, a terminate request or a closed output. Whoever starts the run
// owns it (main, before the stop signals are caught) and hands it to the
// run; the signal callback and the broken-pipe path reach it through the
// callbacks they were given, and the run says "stopped" when the record
// does, so no flag of a file carries that verdict.
#pragma once

#include <functional>
#include <utility>

namespace kelt::cli {

class RunInterruption {
public:
  // What an interrupt stops besides being recorded: the waited tool, the
  // variants of an exploration. atOnce: no grace time for the tool.
  using Reaction = std::function<void(bool atOnce)>;

  RunInterruption() = default;
  RunInterruption(const RunInterruption&) = delete;
  RunInterruption& operator=(const RunInterruption&) = delete;

  void Interrupt(bool atOnce = false) {
    m_happened = true;
    if (m_reaction)
      m_reaction(atOnce);
  }
  bool Happened() const { return m_happened; }

  // The reaction while the part of the run that has something to stop
  // lives; the one before comes back when it ends.
  class Reacting {
  public:
    Reacting(RunInterruption& record, Reaction reaction)
        : m_record(record),
          m_before(std::exchange(record.m_reaction, std::move(reaction))) {}
    ~Reacting() { m_record.m_reaction = std::move(m_before); }
    Reacting(const Reacting&) = delete;
    Reacting& operator=(const Reacting&) = delete;

  private:
    RunInterruption& m_record;
    Reaction m_before;
  };

private:
  bool m_happened = false;
  Reaction m_reaction;
};

} // namespace kelt::cli
