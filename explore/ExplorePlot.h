// The exploration window's plot: one point per variant that gave both
// figures (maximum frequency against CLBs used unless the axes are
// chosen otherwise), the non-dominated variants marked and joined, the
// selected variant ringed and the adopted one starred. Clicking a point
// tells which variant it is; what is plotted comes from EXPL01M.
#pragma once

#include "EXPL01M.h"

#include <QChartView>

#include <optional>
#include <string>
#include <vector>

class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace kelt::flow {

class ExplorePlot final : public QChartView {
  Q_OBJECT
public:
  explicit ExplorePlot(QWidget* parent = nullptr);

  // Plots the points on axes named after the two figures.
  void ShowPoints(const std::vector<PlotPoint>& points, const std::string& x,
                  const std::string& y);
  // Rings the selected variant and stars the adopted one (0: none).
  void Mark(int selected, int adopted);

  // Where the variant's point lies in the viewport, none when it is not
  // plotted.
  std::optional<QPoint> PointOf(int variant) const;
  // The variants on the front, as plotted.
  std::vector<int> FrontVariants() const;
  int Selected() const { return m_selected; }
  int Adopted() const { return m_adopted; }

signals:
  void VariantClicked(int variant);

private:
  void Clicked(const QPointF& value);
  const PlotPoint* Find(int variant) const;

  std::vector<PlotPoint> m_points;
  int m_selected = 0;
  int m_adopted = 0;
  QScatterSeries* m_others = nullptr;
  QScatterSeries* m_front = nullptr;
  QLineSeries* m_frontLine = nullptr;
  QScatterSeries* m_selectedMark = nullptr;
  QScatterSeries* m_adoptedMark = nullptr;
  QValueAxis* m_x = nullptr;
  QValueAxis* m_y = nullptr;
};

} // namespace kelt::flow
