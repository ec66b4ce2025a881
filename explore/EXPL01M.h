// Logic of the exploration window EXPL01F (Tools, "Explore..."): the
// dialog's values as a plain record, what the variant count and progress
// lines say, which buttons are usable, the switches the family offers, the
// columns and cells of the results table, the plot's axes and the window's
// size. The form mirrors this record; every rule lives here.
#pragma once

#include "ExploreResults.h"
#include "ExploreVariants.h"
#include "explore/engine/ExploreEngine.h"

#include <optional>
#include <string>
#include <vector>

namespace kelt::flow {

inline constexpr const char* kExploreTitle = "Explore Implementation Variants";
inline constexpr const char* kNoSwitch = "(none)";

struct ExploreDialogState {
  int placementFrom = 1;
  int placementTo = 4;
  int routingFrom = 1;
  int routingTo = 4;
  std::string switch1 = kNoSwitch;
  std::string switch2 = kNoSwitch;
  std::string engine = "local";
  int slotCount = 0; // 0: the number of cores
  std::string partition;
  std::string licenses; // NAME:COUNT or empty
  bool running = false;
  int selectedVariant = 0; // 0: none selected
};

// The dialog as it opens: the engine settings the project remembers.
ExploreDialogState OpenExploreDialog(const EngineSettings& remembered);

// The choice the values make (switches "(none)" left out).
ExploreChoice DialogChoice(const ExploreDialogState& state);
// The settings the values make; empty text, or why the licence text is
// not one.
std::string DialogEngine(const ExploreDialogState& state,
                         EngineSettings& settings);

// "16 variants, 4 at once" or why the values cannot run.
std::string CountText(const ExploreDialogState& state);

struct ExploreButtons {
  bool start = false;
  bool stop = false;
  bool adopt = false;
  bool close = true;
};
// Start when the values can run and nothing runs; Stop while it runs;
// Adopt for a selected variant that succeeded, once the run is over.
ExploreButtons Buttons(const ExploreDialogState& state,
                       const std::vector<VariantResult>& results);

// A switch the family's implementation options dialog lets the user turn:
// its field name and the dialog's caption for it.
struct SwitchOffer {
  std::string name;
  std::string caption;
};
// In the options table's order.
std::vector<SwitchOffer> OfferedSwitches(const std::string& statusFamily,
                                         const std::string& iniFamily);
// The dialog's caption of a switch, its field name when the dialog has none.
std::string SwitchLabel(const std::string& name);

// Seconds to a tenth: "12.3".
std::string Tenths(double seconds);
// How long the variant has run at `now`: since its start while it runs,
// start to end once it ended; none before it started.
std::optional<double> ElapsedAt(const VariantProgress& progress,
                                RunClock::time_point now);
// "3 of 8 done", with ", 1 failed" and ", 2 stopped" when some did; empty
// before a run.
std::string ProgressText(const std::vector<VariantResult>& results);

enum class ColumnKind {
  Variant,
  Efforts,
  Switch,
  State,
  Elapsed,
  Figure,
  Best
};

struct ResultColumn {
  ColumnKind kind = ColumnKind::Variant;
  std::string header; // as shown: words wrapped onto lines by "\n"
  std::string name;   // the header on one line, as a screen reader says it
  int index = -1;     // which switch or figure
  bool descendingFirst = false; // the first click sorts the highest first
};

// The header's words on lines of at most `width` characters (a longer word
// keeps a line of its own).
std::string WrapWords(const std::string& text, std::size_t width);

// Variant, efforts, one column per explored switch (headed by its caption),
// state, elapsed time, the figures, best. A figure that is better higher
// sorts highest first, one better lower lowest first.
std::vector<ResultColumn>
ResultColumns(const FigureTable& figures,
              const std::vector<std::string>& switchNames);

struct ResultCell {
  std::string text;
  std::optional<double> number; // sorts by it where there is one
  std::string tip;              // what the short text stands for
};
ResultCell ResultCellOf(const ResultColumn& column, const VariantResult& result,
                        bool best, RunClock::time_point now);

// The figures the plot shows: the first figure that is better higher up
// (maximum frequency), the first other that is better lower across (CLBs
// used); -1 when the table has too few figures.
struct PlotAxes {
  int x = -1;
  int y = -1;
};
PlotAxes DefaultPlotAxes(const FigureTable& figures);

// A variant on the plot: the ones that succeeded with both figures, marked
// when no other plotted variant beats them on both.
struct PlotPoint {
  int variant = 0;
  double x = 0;
  double y = 0;
  bool front = false;
};
std::vector<PlotPoint> PlotPoints(const std::vector<VariantResult>& results,
                                  const FigureTable& figures, PlotAxes axes);

// The window's size on a screen of the given free area, and whether the
// plot fits beside the table (else it goes below).
struct ExploreWindowSize {
  int width = 0;
  int height = 0;
  bool plotBeside = true;
};
ExploreWindowSize WindowSizeFor(int availableWidth, int availableHeight);

// The family's message when it cannot be explored, else empty (the window
// then does not open).
std::string ExploreRefusal(const std::string& design, const std::string& family,
                           const std::string& iniFamily);

} // namespace kelt::flow
