// Logic of the exploration window EXPL01F (Tools, "Explore..."): the
// dialog's values as a plain record, what the variant count line says,
// which buttons are usable, and the table rows the results make. The form
// mirrors this record; every rule lives here.
#pragma once

#include "ExploreResults.h"
#include "ExploreVariants.h"
#include "explore/engine/ExploreEngine.h"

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

// The family's message when it cannot be explored, else empty (the window
// then does not open).
std::string ExploreRefusal(const std::string& design, const std::string& family,
                           const std::string& iniFamily);

} // namespace kelt::flow
