// The results of an exploration side by side: one row per variant with its
// options, state, elapsed time and the figures its implementation report
// gives. Which report lines are figures is a table of patterns in the
// [explore] section of KELT.INI:
//   figure1=Fmax MHz;max;Maximum frequency: *([0-9.]+) MHz
//   rank=Fmax MHz
// each entry a name, whether the higher (max) or the lower (min) value is
// better, and a regular expression whose first group is the number. The
// defaults match the report the stand-in make tool writes.
#pragma once

#include "ExploreVariants.h"
#include "explore/engine/ExploreEngine.h"

#include <optional>
#include <string>
#include <vector>

namespace kelt::flow {

inline constexpr const char* kExploreSection = "explore";
inline constexpr const char* kResultsFileName = "results.csv";

struct FigurePattern {
  std::string name;
  bool higherIsBetter = true;
  std::string pattern;
};

struct FigureTable {
  std::vector<FigurePattern> figures;
  int rank = 0; // the figure the best is chosen by
};

FigureTable DefaultFigureTable();
// The table of the KELT.INI file, the defaults where it has none. Empty
// text, or why an entry cannot be used.
std::string ReadFigureTable(const std::string& iniFile, FigureTable& table);

// The figures of a report's text, in the table's order; none where no line
// matches.
std::vector<std::optional<double>> ReadFigures(const std::string& report,
                                               const FigureTable& table);

struct VariantResult {
  Variant variant;
  VariantProgress progress;
  std::vector<std::optional<double>> figures;
};

// The row with the best value of the ranked figure among the variants that
// succeeded; -1 when none has it.
int BestResult(const std::vector<VariantResult>& results,
               const FigureTable& table);

// Columns: 0 variant, 1 options, 2 state, 3 elapsed, then the figures.
// Sorts the rows by one column; rows without a value go last.
void SortResults(std::vector<VariantResult>& results, int column,
                 bool ascending);

double ElapsedSeconds(const VariantProgress& progress);

// The header and rows as comma-separated values (the best row marked in a
// "best" column).
std::string ResultsCsv(const std::vector<VariantResult>& results,
                       const FigureTable& table);
// The same as an aligned table for a terminal, the best row marked "*".
std::string ResultsTable(const std::vector<VariantResult>& results,
                         const FigureTable& table);

} // namespace kelt::flow
