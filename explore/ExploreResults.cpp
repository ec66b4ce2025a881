// Figures from reports, the best variant, sorting, and the results as CSV
// and as a table.
#include "ExploreResults.h"

#include "project/ProfileFile.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace kelt::flow {
namespace {

// Turns report text into figures and lays the results out for comparison. ReadFigureTable takes up
// to this many patterns and the ranked figure from the INI file, and ReadFigures applies them to a
// report. Position ties everything together: figure i of the table is entry i of a result's
// figures, its cell after the four fixed ones, and sort column 4 + i. BestResult answers with a
// row index, not a variant number, so it must be asked again after SortResults; the CSV and the
// table each do so for the rows they are given.
constexpr int kMaxFigures = 9;

std::string Number(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// The text of a figure as the report gave it, at most three decimals.
std::string FigureText(const std::optional<double>& value) {
  if (!value)
    return {};
  std::string text = Number(*value, 3);
  // Drops trailing zeros and then a bare dot: 125.500 gives 125.5 and 80.000 gives 80. Stopping at
  // the dot protects the zeros of the whole part, so 100.000 stays 100.
  while (text.find('.') != std::string::npos &&
         (text.back() == '0' || text.back() == '.')) {
    const bool dot = text.back() == '.';
    text.pop_back();
    if (dot)
      break;
  }
  return text;
}

// Only text with a comma, quote or line break is quoted, and quotes inside are doubled: a"b
// becomes "a""b".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos)
    return text;
  std::string quoted = "\"";
  for (char c : text)
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::vector<std::string> Header(const FigureTable& table) {
  std::vector<std::string> header = {"variant", "options", "state",
                                     "elapsed s"};
  for (const FigurePattern& f : table.figures)
    header.push_back(f.name);
  return header;
}

// The cells must keep the order of Header, the four fixed ones first; the figures line up only if
// they were read with the same table.
std::vector<std::string> Cells(const VariantResult& r) {
  std::vector<std::string> cells = {std::to_string(r.variant.number),
                                    VariantText(r.variant),
                                    VariantStateText(r.progress.state)};
  // A default time_point marks a variant that never started. Without both checks the difference of
  // the two times would mean nothing, so the cell stays blank.
  cells.push_back(VariantEnded(r.progress.state) &&
                          r.progress.started != RunClock::time_point{}
                      ? Number(ElapsedSeconds(r.progress), 1)
                      : std::string());
  for (const auto& f : r.figures)
    cells.push_back(FigureText(f));
  return cells;
}

} // namespace

// rank keeps its default 0, so Fmax MHz decides the best.
FigureTable DefaultFigureTable() {
  FigureTable table;
  table.figures = {
      {"Fmax MHz", true, "Maximum frequency: *([0-9.]+) MHz"},
      {"CLBs", false, "CLBs used: *([0-9]+)"},
      {"Delay ns", false, "Worst path delay: *([0-9.]+) ns"},
  };
  return table;
}

// Everything is gathered in a local table and moved out at the end, so an error leaves the
// caller's table as it was.
std::string ReadFigureTable(const std::string& iniFile, FigureTable& table) {
  FigureTable read;
  // Gaps in the numbering are allowed: figure1 and figure3 alone make two adjacent columns.
  for (int i = 1; i <= kMaxFigures; ++i) {
    const std::string key = "figure" + std::to_string(i);
    const ProfileValue entry = ReadProfileValue(iniFile, kExploreSection, key);
    if (!entry.found)
      continue;
    // Only the first two semicolons separate, so the pattern may hold more of them. "CLBs;min;CLBs
    // used: *([0-9]+)" splits into the name CLBs, min, and the rest as pattern. Nothing is
    // trimmed, so "; min;" would be refused.
    const std::size_t first = entry.value.find(';');
    const std::size_t second = first == std::string::npos
                                   ? std::string::npos
                                   : entry.value.find(';', first + 1);
    if (second == std::string::npos)
      return key + " in [explore] must read NAME;max|min;PATTERN";
    FigurePattern f;
    f.name = entry.value.substr(0, first);
    const std::string better =
        entry.value.substr(first + 1, second - first - 1);
    f.pattern = entry.value.substr(second + 1);
    if (better != "max" && better != "min")
      return key + " in [explore]: '" + better + "' is neither max nor min";
    f.higherIsBetter = better == "max";
    const QRegularExpression compiled(QString::fromStdString(f.pattern));
    if (!compiled.isValid())
      return key + " in [explore]: the pattern '" + f.pattern +
             "' is not a regular expression (" +
             compiled.errorString().toStdString() + ")";
    // ReadFigures takes the number from group 1, so a pattern without a group could never give
    // one.
    if (compiled.captureCount() < 1)
      return key + " in [explore]: the pattern has no (group) for the number";
    read.figures.push_back(std::move(f));
  }
  // The defaults come in as a whole, only when no figure entry exists, and before rank is looked
  // up, so rank may name a default figure.
  if (read.figures.empty())
    read = DefaultFigureTable();
  const ProfileValue rank = ReadProfileValue(iniFile, kExploreSection, "rank");
  if (rank.found && !rank.value.empty()) {
    // The name must match exactly; of two figures with one name the first is taken. A missing or
    // empty rank leaves the first figure ranked.
    const auto it = std::find_if(
        read.figures.begin(), read.figures.end(),
        [&](const FigurePattern& f) { return f.name == rank.value; });
    if (it == read.figures.end())
      return "rank in [explore] names no figure: " + rank.value;
    read.rank = static_cast<int>(it - read.figures.begin());
  }
  table = std::move(read);
  return {};
}

// Adds one entry per pattern, matched or not, so that the positions stay those of the table.
std::vector<std::optional<double>> ReadFigures(const std::string& report,
                                               const FigureTable& table) {
  std::vector<std::optional<double>> figures;
  for (const FigurePattern& f : table.figures) {
    // Reports are bytes; a figure's line is plain text either way.
    std::optional<double> value;
    // Latin-1 gives each byte one character, so no byte in the report can upset the decoding. Only
    // the first match in the report counts.
    const QRegularExpressionMatch match =
        QRegularExpression(QString::fromStdString(f.pattern))
            .match(QString::fromLatin1(report.data(),
                                       static_cast<qsizetype>(report.size())));
    // The flag tells a real 0 from text that is no number: [0-9.]+ also matches "1.2.3", which
    // leaves the figure empty.
    bool number = false;
    const double read =
        match.hasMatch() ? match.captured(1).toDouble(&number) : 0.0;
    if (number)
      value = read;
    figures.push_back(value);
  }
  return figures;
}

int BestResult(const std::vector<VariantResult>& results,
               const FigureTable& table) {
  int best = -1;
  // Guards the indexing below, and also answers -1 for a table without figures.
  if (table.rank < 0 || table.rank >= static_cast<int>(table.figures.size()))
    return best;
  const bool higher = table.figures[table.rank].higherIsBetter;
  for (int i = 0; i < static_cast<int>(results.size()); ++i) {
    const VariantResult& r = results[i];
    if (r.progress.state != VariantState::Succeeded ||
        static_cast<int>(r.figures.size()) <= table.rank ||
        !r.figures[table.rank])
      continue;
    const double value = *r.figures[table.rank];
    if (best < 0)
      best = i;
    else {
      const double bestValue = *results[best].figures[table.rank];
      // Strict comparison, so a tie keeps the earlier row: with max, 120, 125, 125 gives index 1.
      // The best row's figure can be read unchecked because only rows that passed the test above
      // become best.
      if (higher ? value > bestValue : value < bestValue)
        best = i;
    }
  }
  return best;
}

// Meaningful only for a variant that started and ended; the callers here check both first.
double ElapsedSeconds(const VariantProgress& progress) {
  return std::chrono::duration<double>(progress.ended - progress.started)
      .count();
}

void SortResults(std::vector<VariantResult>& results, int column,
                 bool ascending) {
  // A key per row: a number where the column has one, else its text.
  auto key = [column](const VariantResult& r)
      -> std::pair<std::optional<double>, std::string> {
    switch (column) {
    case 0:
      return {r.variant.number, {}};
    case 1:
      return {std::nullopt, VariantText(r.variant)};
    case 2:
      return {std::nullopt, VariantStateText(r.progress.state)};
    case 3:
      if (VariantEnded(r.progress.state) &&
          r.progress.started != RunClock::time_point{})
        return {ElapsedSeconds(r.progress), {}};
      return {std::nullopt, {}};
    default: {
      // A column beyond the figures finds no value in any row, which leaves the order unchanged.
      const std::size_t f = static_cast<std::size_t>(column - 4);
      if (f < r.figures.size() && r.figures[f])
        return {*r.figures[f], {}};
      return {std::nullopt, {}};
    }
    }
  };
  // Columns 1 and 2 compare as text, the rest as numbers, so variant 10 follows 9 instead of 1.
  const bool numeric = column == 0 || column >= 3;
  // Stable, so rows with equal keys keep the order of an earlier sort: by elapsed time, then by
  // state, gives times in order within each state.
  std::stable_sort(
      results.begin(), results.end(),
      [&](const VariantResult& a, const VariantResult& b) {
        const auto ka = key(a);
        const auto kb = key(b);
        if (numeric) {
          // Decided before the direction is looked at, so rows without a value go last either way;
          // two such rows count as equal.
          if (!ka.first || !kb.first)
            return ka.first.has_value() && !kb.first.has_value();
          return ascending ? *ka.first < *kb.first : *ka.first > *kb.first;
        }
        return ascending ? ka.second < kb.second : ka.second > kb.second;
      });
}

std::string ResultsCsv(const std::vector<VariantResult>& results,
                       const FigureTable& table) {
  const int best = BestResult(results, table);
  std::string csv;
  std::vector<std::string> header = Header(table);
  // Matches the extra cell each row gets below; without it the rows would be one field longer than
  // the header.
  header.push_back("best");
  for (std::size_t i = 0; i < header.size(); ++i)
    csv += (i ? "," : "") + CsvField(header[i]);
  csv += "\r\n";
  for (int row = 0; row < static_cast<int>(results.size()); ++row) {
    std::vector<std::string> cells = Cells(results[row]);
    cells.push_back(row == best ? "best" : "");
    for (std::size_t i = 0; i < cells.size(); ++i)
      csv += (i ? "," : "") + CsvField(cells[i]);
    csv += "\r\n";
  }
  return csv;
}

std::string ResultsTable(const std::vector<VariantResult>& results,
                         const FigureTable& table) {
  const int best = BestResult(results, table);
  // The header is row 0, so table row r shows results[r - 1].
  std::vector<std::vector<std::string>> rows = {Header(table)};
  for (const VariantResult& r : results)
    rows.push_back(Cells(r));
  std::vector<std::size_t> width(rows.front().size(), 0);
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size() && i < width.size(); ++i)
      width[i] = std::max(width[i], row[i].size());
  std::string text;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // With no best row, best is -1, which r - 1 cannot equal once the header is excluded.
    text += r > 0 && static_cast<int>(r - 1) == best ? "* " : "  ";
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      std::string cell = rows[r][i];
      cell.resize(width[i], ' ');
      text += cell + (i + 1 < rows[r].size() ? "  " : "");
    }
    // Removes the padding of the last column and of empty cells before it.
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    text += "\n";
  }
  return text;
}

} // namespace kelt::flow
