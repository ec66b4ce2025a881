// The exploration's figure table and the reports it reads: the input's
// first line is the [explore] section of KELT.INI (";" joining its lines),
// the rest a make tool's report. A table that reads has a figure for the
// rank; every report gives one value (or none) per figure; the results'
// texts hold one row per variant.
#include "explore/ExploreResults.h"
#include "tests/support/FuzzScratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt::flow;
  using kelt::fuzz::Require;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = std::min(input.find('\n'), input.size());
  std::string section(input.substr(0, cut));
  std::replace(section.begin(), section.end(), '|', '\n');
  const std::string report(input.substr(std::min(cut + 1, input.size())));

  const std::filesystem::path ini =
      kelt::fuzz::ScratchDirectory("figures") / "KELT.INI";
  const std::string text = "[explore]\r\n" + section + "\r\n";
  kelt::fuzz::WriteInput(
      ini, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  FigureTable table = DefaultFigureTable();
  const std::string problem = ReadFigureTable(ini.string(), table);
  Require(!table.figures.empty());
  Require(table.rank >= 0 &&
          table.rank < static_cast<int>(table.figures.size()));

  std::vector<VariantResult> results(2);
  for (VariantResult& result : results) {
    result.figures = ReadFigures(report, table);
    Require(result.figures.size() == table.figures.size());
    result.progress.state = VariantState::Succeeded;
  }
  const int best = BestResult(results, table);
  Require(best >= -1 && best < 2);
  for (int column = 0; column < 4 + static_cast<int>(table.figures.size());
       ++column)
    SortResults(results, column, column % 2 == 0);
  const std::string csv = ResultsCsv(results, table);
  Require(!csv.empty());
  (void)ResultsTable(results, table);
  return 0;
}
