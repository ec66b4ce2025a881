// The exploration window's rules.
#include "EXPL01M.h"

#include "Exploration.h"
#include "ParetoFront.h"

#include "implement/QRVW01M.h"

#include <algorithm>
#include <cstdio>

namespace kelt::flow {

// Effort ranges and switches keep the record's defaults; only the engine settings come from the
// project. A remembered licence is joined into the NAME:COUNT text that DialogEngine later hands
// to ParseLicense, so a name "abc" with count 2 opens as "abc:2". Without a name the field stays
// empty and the count is dropped.
ExploreDialogState OpenExploreDialog(const EngineSettings& remembered) {
  ExploreDialogState state;
  state.engine = remembered.engine;
  state.slotCount = remembered.slotCount;
  state.partition = remembered.partition;
  if (!remembered.license.empty())
    state.licenses =
        remembered.license + ":" + std::to_string(remembered.licenseCount);
  return state;
}

// Only gathers the values and judges none of them: CountText and Buttons pass the result to
// CheckChoice. The order of the two switches is kept, and a switch chosen in both places is listed
// twice.
ExploreChoice DialogChoice(const ExploreDialogState& state) {
  ExploreChoice choice;
  choice.placement = {state.placementFrom, state.placementTo};
  choice.routing = {state.routingFrom, state.routingTo};
  for (const std::string* name : {&state.switch1, &state.switch2})
    if (*name != kNoSwitch && !name->empty())
      choice.switches.push_back(*name);
  return choice;
}

std::string DialogEngine(const ExploreDialogState& state,
                         EngineSettings& settings) {
  // Clears whatever the caller's record held, so an empty licence text leaves the default licence
  // fields rather than those of an earlier call.
  settings = {};
  settings.engine = state.engine;
  settings.slotCount = state.slotCount;
  settings.partition = state.partition;
  if (state.licenses.empty())
    return {};
  return ParseLicense(state.licenses, settings);
}

std::string CountText(const ExploreDialogState& state) {
  const ExploreChoice choice = DialogChoice(state);
  // The choice is checked before the engine settings and the first problem found becomes the whole
  // text, so with two problems the second shows once the first is put right.
  if (const std::string problem = CheckChoice(choice); !problem.empty())
    return problem;
  EngineSettings settings;
  if (const std::string problem = DialogEngine(state, settings);
      !problem.empty())
    return problem;
  // Counted only after CheckChoice has passed the ranges and switches.
  const int count = VariantCount(choice);
  return std::to_string(count) + (count == 1 ? " variant, " : " variants, ") +
         std::to_string(std::min(count, ParallelRuns(settings))) + " at once";
}

ExploreButtons Buttons(const ExploreDialogState& state,
                       const std::vector<VariantResult>& results) {
  ExploreButtons buttons;
  EngineSettings settings;
  // The same two checks as in CountText, so while nothing runs Start is usable exactly when the
  // count line shows a count and not a problem. The settings parsed here are thrown away.
  buttons.start = !state.running && CheckChoice(DialogChoice(state)).empty() &&
                  DialogEngine(state, settings).empty();
  buttons.stop = state.running;
  buttons.close = !state.running;
  for (const VariantResult& r : results)
    if (r.variant.number == state.selectedVariant)
      buttons.adopt =
          !state.running && r.progress.state == VariantState::Succeeded;
  return buttons;
}

std::vector<SwitchOffer> OfferedSwitches(const std::string& statusFamily,
                                         const std::string& iniFamily) {
  std::vector<SwitchOffer> offers;
  for (const std::string& name : SwitchNames())
    if (SwitchOffered(name, statusFamily, iniFamily))
      offers.push_back({name, SwitchLabel(name)});
  return offers;
}

std::string SwitchLabel(const std::string& name) {
  const std::string caption = SwitchCaption(name);
  return caption.empty() ? name : caption;
}

// A negative time shows as "0.0". The decimal sign follows the C locale, as does the std::stod in
// ResultCellOf that reads this text back.
std::string Tenths(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", std::max(0.0, seconds));
  return buffer;
}

std::optional<double> ElapsedAt(const VariantProgress& progress,
                                RunClock::time_point now) {
  // A default time point marks a variant that has not started. This is tested first, so one that
  // ended without ever starting gets no time instead of a meaningless span.
  if (progress.started == RunClock::time_point{})
    return std::nullopt;
  // Must come before the Running test below, which would otherwise leave an ended variant without
  // its final time.
  if (VariantEnded(progress.state))
    return ElapsedSeconds(progress);
  if (progress.state != VariantState::Running)
    return std::nullopt;
  return std::chrono::duration<double>(now - progress.started).count();
}

std::string ProgressText(const std::vector<VariantResult>& results) {
  if (results.empty())
    return {};
  int done = 0;
  int failed = 0;
  int stopped = 0;
  for (const VariantResult& r : results) {
    done += VariantEnded(r.progress.state);
    failed += r.progress.state == VariantState::Failed;
    stopped += r.progress.state == VariantState::Stopped;
  }
  std::string text =
      std::to_string(done) + " of " + std::to_string(results.size()) + " done";
  if (failed > 0)
    text += ", " + std::to_string(failed) + " failed";
  if (stopped > 0)
    text += ", " + std::to_string(stopped) + " stopped";
  return text;
}

// Works in two passes: cut the text into pieces, each noting whether a blank came before it, then
// fill lines greedily. "KDEV-Performance" at width 11 gives "KDEV-" and "Performance"; 5 + 11
// exceeds 11, so they go on two lines. At a larger width they join again without a blank. Width is
// counted in bytes.
std::string WrapWords(const std::string& text, std::size_t width) {
  // The pieces a line may end after: words, and a hyphenated word's parts
  // ("KDEV-" "Performance").
  std::vector<std::pair<std::string, bool>> pieces; // text, blank before
  bool blank = false;
  std::string piece;
  for (char c : text) {
    if (c == ' ') {
      if (!piece.empty())
        pieces.emplace_back(std::move(piece), blank);
      // A moved-from string has no specified content, so it is emptied before the next piece is
      // collected.
      piece.clear();
      blank = true;
      continue;
    }
    piece += c;
    // A hyphen that begins a piece does not end it, so "-5" stays together.
    if (c == '-' && piece.size() > 1) {
      pieces.emplace_back(std::move(piece), blank);
      piece.clear();
      blank = false;
    }
  }
  if (!piece.empty())
    pieces.emplace_back(std::move(piece), blank);
  std::string wrapped;
  std::size_t line = 0;
  for (const auto& [word, spaced] : pieces) {
    const std::size_t gap = line > 0 && spaced ? 1 : 0;
    // Requiring a non-empty line keeps a word longer than the width from putting an empty line
    // before itself. When a line breaks, the blank is dropped: "CLBs used" at width 5 needs 4 + 1
    // + 4 and becomes two lines.
    if (line > 0 && line + gap + word.size() > width) {
      wrapped += '\n';
      line = 0;
    } else if (gap > 0) {
      wrapped += ' ';
      ++line;
    }
    wrapped += word;
    line += word.size();
  }
  return wrapped;
}

// A column's index is the position in `switchNames` or in the figure table, and -1 for other
// kinds. ResultCellOf uses it to look into the variant's own switches and figures, so these must
// be in the same order.
std::vector<ResultColumn>
ResultColumns(const FigureTable& figures,
              const std::vector<std::string>& switchNames) {
  // Short lines keep the columns narrow enough for a small screen.
  constexpr std::size_t kCaptionLine = 11;
  constexpr std::size_t kFigureLine = 5;
  std::vector<ResultColumn> columns;
  auto add = [&columns](ColumnKind kind, const std::string& header,
                        const std::string& name, int index, bool descending) {
    columns.push_back({kind, header, name, index, descending});
  };
  add(ColumnKind::Variant, "Variant", "Variant", -1, false);
  add(ColumnKind::Efforts, "Efforts", "Efforts", -1, false);
  for (std::size_t s = 0; s < switchNames.size(); ++s) {
    const std::string caption = SwitchLabel(switchNames[s]);
    add(ColumnKind::Switch, WrapWords(caption, kCaptionLine), caption,
        static_cast<int>(s), false);
  }
  add(ColumnKind::State, "State", "State", -1, false);
  add(ColumnKind::Elapsed, "Time s", "Elapsed seconds", -1, false);
  for (std::size_t f = 0; f < figures.figures.size(); ++f) {
    const FigurePattern& figure = figures.figures[f];
    add(ColumnKind::Figure, WrapWords(figure.name, kFigureLine), figure.name,
        static_cast<int>(f), figure.higherIsBetter);
  }
  // "best" above the empty cells.
  add(ColumnKind::Best, "Best", "Best", -1, true);
  return columns;
}

ResultCell ResultCellOf(const ResultColumn& column, const VariantResult& result,
                        bool best, RunClock::time_point now) {
  ResultCell cell;
  const Variant& v = result.variant;
  switch (column.kind) {
  case ColumnKind::Variant:
    cell.number = v.number;
    cell.text = std::to_string(v.number);
    cell.tip = VariantText(v);
    break;
  case ColumnKind::Efforts:
    cell.text =
        "P" + std::to_string(v.placement) + " R" + std::to_string(v.routing);
    cell.tip = "Placement " + std::to_string(v.placement) + ", routing " +
               std::to_string(v.routing);
    break;
  case ColumnKind::Switch:
    // A variant with fewer switches than the table has columns gets an empty cell.
    if (column.index >= 0 &&
        column.index < static_cast<int>(v.switches.size())) {
      const auto& [name, on] =
          v.switches[static_cast<std::size_t>(column.index)];
      cell.text = on ? "on" : "off";
      cell.tip = SwitchLabel(name) + ": " + cell.text;
    }
    break;
  case ColumnKind::State:
    cell.text = VariantStateText(result.progress.state);
    cell.tip = result.progress.note;
    break;
  case ColumnKind::Elapsed:
    if (const std::optional<double> s = ElapsedAt(result.progress, now)) {
      // A tenth shown is a tenth sorted by.
      cell.text = Tenths(*s);
      cell.number = std::stod(cell.text);
    }
    break;
  case ColumnKind::Figure:
    if (column.index >= 0 &&
        column.index < static_cast<int>(result.figures.size()))
      cell.number = result.figures[static_cast<std::size_t>(column.index)];
    break;
  case ColumnKind::Best:
    cell.text = best ? "best" : "";
    break;
  }
  return cell;
}

// Y is chosen first, because X must differ from it. For figures lower, higher, lower is better, Y
// becomes 1 and X becomes 0.
PlotAxes DefaultPlotAxes(const FigureTable& figures) {
  PlotAxes axes;
  const int count = static_cast<int>(figures.figures.size());
  if (count < 2)
    return axes;
  for (int f = 0; f < count && axes.y < 0; ++f)
    if (figures.figures[static_cast<std::size_t>(f)].higherIsBetter)
      axes.y = f;
  // No figure is better higher, so the first one goes up and the next across.
  if (axes.y < 0)
    axes.y = 0;
  for (int f = 0; f < count && axes.x < 0; ++f)
    if (f != axes.y &&
        !figures.figures[static_cast<std::size_t>(f)].higherIsBetter)
      axes.x = f;
  // Reached without an X only when every other figure is better higher; the first of them is then
  // used.
  for (int f = 0; f < count && axes.x < 0; ++f)
    if (f != axes.y)
      axes.x = f;
  return axes;
}

std::vector<PlotPoint> PlotPoints(const std::vector<VariantResult>& results,
                                  const FigureTable& figures, PlotAxes axes) {
  std::vector<PlotPoint> points;
  // Computed over all results before any is skipped, since `front` is read below by the same index
  // as `results`.
  const std::vector<bool> front =
      ParetoFront(results, figures, {axes.x, axes.y});
  for (std::size_t i = 0; i < results.size(); ++i) {
    const VariantResult& r = results[i];
    // An axis of -1 yields no value, so a table with too few figures gives an empty plot.
    const auto figure = [&r](int f) -> std::optional<double> {
      if (f < 0 || f >= static_cast<int>(r.figures.size()))
        return std::nullopt;
      return r.figures[static_cast<std::size_t>(f)];
    };
    const std::optional<double> x = figure(axes.x);
    const std::optional<double> y = figure(axes.y);
    if (r.progress.state != VariantState::Succeeded || !x || !y)
      continue;
    points.push_back({r.variant.number, *x, *y, front[i]});
  }
  return points;
}

ExploreWindowSize WindowSizeFor(int availableWidth, int availableHeight) {
  // Room for the table of a full exploration beside a readable plot; on a
  // smaller screen the whole of it, the plot under the table.
  constexpr int kWidest = 1200;
  constexpr int kTallest = 760;
  constexpr int kBesideFrom = 1000;
  ExploreWindowSize size;
  // At most 95 percent of the free area, multiplied before dividing to keep the integer precise. A
  // free area of 1920 by 1080 gives 1200 by 760 with the plot beside; 1024 by 768 gives 972 by 729
  // with the plot below.
  size.width = std::min(kWidest, availableWidth * 19 / 20);
  size.height = std::min(kTallest, availableHeight * 19 / 20);
  size.plotBeside = size.width >= kBesideFrom;
  return size;
}

std::string ExploreRefusal(const std::string& design, const std::string& family,
                           const std::string& iniFamily) {
  // A name of blanks only counts as no design.
  if (design.find_first_not_of(' ') == std::string::npos)
    return "No design is selected: choose one with Design Entry first.";
  std::string problem = CheckFamily(family);
  if (problem.empty())
    problem = CheckFamily(iniFamily);
  // The first letter is raised only when there is a message, as an empty string has none.
  if (!problem.empty())
    problem[0] = static_cast<char>(std::toupper(problem[0]));
  // An empty text must stay empty, without the full stop, because it means the window may open.
  return problem.empty() ? problem : problem + ".";
}

} // namespace kelt::flow
