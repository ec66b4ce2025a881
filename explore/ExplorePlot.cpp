// The plot's chart and its series.
#include "ExplorePlot.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelt::flow {
namespace {

// Draws the variants as points on a chart of two figures and reports which variant a click meant.
// The constructor builds the chart, its five series and both axes once; later calls only swap the
// points inside them. ShowPoints stores the points in m_points, which lookups, marks and clicks
// all read, and ends by calling Mark with the remembered numbers, so the ring and star follow new
// data. A click on a marker passes through Clicked and leaves as VariantClicked; the plot does not
// move the ring itself, so the receiver has to call Mark.
QScatterSeries* Scatter(const QString& name, QScatterSeries::MarkerShape shape,
                        qreal size, const QColor& fill, const QColor& edge) {
  auto* series = new QScatterSeries;
  series->setName(name);
  series->setMarkerShape(shape);
  series->setMarkerSize(size);
  series->setColor(fill);
  series->setBorderColor(edge);
  return series;
}

// The axis over the values with a margin, so no point sits on the frame.
void Span(QValueAxis* axis, double low, double high) {
  // ShowPoints starts low at the largest double and high at the lowest, so low above high means
  // that no point was given.
  if (low > high) {
    axis->setRange(0, 1);
    return;
  }
  // Eight percent on each side: 100 to 150 becomes 96 to 154. A single value would give an axis of
  // no width, so it gets five percent of itself, at least 1: 100 becomes 95 to 105, and 0 becomes
  // -1 to 1.
  const double margin =
      high > low ? (high - low) * 0.08 : std::max(1.0, std::abs(low) * 0.05);
  axis->setRange(low - margin, high + margin);
  axis->applyNiceNumbers();
}

// The series must already be in the chart, as the legend has no markers for it before.
void ShowInLegend(QChart* chart, QAbstractSeries* series, bool shown) {
  for (QLegendMarker* marker : chart->legend()->markers(series))
    marker->setVisible(shown);
}

} // namespace

// Built with its chart: a chart view made without one makes a default chart
// that setChart would only let go of, never delete.
ExplorePlot::ExplorePlot(QWidget* parent) : QChartView(new QChart, parent) {
  QChart* chart = this->chart();
  chart->legend()->setAlignment(Qt::AlignBottom);
  // The points get the room: small margins, no rounded frame.
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->setBackgroundRoundness(0);
  setRenderHint(QPainter::Antialiasing);
  m_others = Scatter("Variants", QScatterSeries::MarkerShapeCircle, 9,
                     QColor(150, 150, 150), QColor(110, 110, 110));
  m_frontLine = new QLineSeries;
  m_frontLine->setColor(QColor(30, 100, 200));
  m_front = Scatter("Pareto front", QScatterSeries::MarkerShapeCircle, 11,
                    QColor(30, 100, 200), QColor(10, 50, 120));
  m_selectedMark = Scatter("Selected", QScatterSeries::MarkerShapeCircle, 20,
                           Qt::transparent, QColor(220, 40, 40));
  // The pen replaces the edge Scatter set, and the transparent fill keeps the ringed point
  // visible.
  QPen ring(QColor(220, 40, 40));
  ring.setWidth(3);
  m_selectedMark->setPen(ring);
  m_adoptedMark = Scatter("Adopted", QScatterSeries::MarkerShapeStar, 22,
                          QColor(240, 170, 0), QColor(150, 90, 0));
  m_x = new QValueAxis;
  m_y = new QValueAxis;
  for (QValueAxis* axis : {m_x, m_y}) {
    axis->setLabelFormat("%g");
    axis->setTickCount(5);
  }
  // Axes and series must belong to the chart before attachAxis can join them. The chart owns them
  // from then on, so the member pointers are never deleted here.
  chart->addAxis(m_x, Qt::AlignBottom);
  chart->addAxis(m_y, Qt::AlignLeft);
  for (QXYSeries* series : std::initializer_list<QXYSeries*>{
           m_others, m_frontLine, m_front, m_adoptedMark, m_selectedMark}) {
    chart->addSeries(series);
    series->attachAxis(m_x);
    series->attachAxis(m_y);
    // Any marker clicked, the ring and star over a point included.
    connect(series, &QXYSeries::clicked, this,
            [this](const QPointF& value) { Clicked(value); });
  }
  // The legend names the two kinds of point; the ring and the star are
  // told by the tip.
  setToolTip("Ringed: the selected variant. Starred: the adopted one.");
  ShowInLegend(chart, m_frontLine, false);
  ShowInLegend(chart, m_selectedMark, false);
  ShowInLegend(chart, m_adoptedMark, false);
}

void ExplorePlot::ShowPoints(const std::vector<PlotPoint>& points,
                             const std::string& x, const std::string& y) {
  m_points = points;
  QList<QPointF> others;
  QList<QPointF> front;
  // Opposite extremes, so the first point sets all four limits.
  double lowX = std::numeric_limits<double>::max();
  double highX = std::numeric_limits<double>::lowest();
  double lowY = lowX;
  double highY = highX;
  for (const PlotPoint& p : points) {
    (p.front ? front : others).append(QPointF(p.x, p.y));
    lowX = std::min(lowX, p.x);
    highX = std::max(highX, p.x);
    lowY = std::min(lowY, p.y);
    highY = std::max(highY, p.y);
  }
  m_others->replace(others);
  m_front->replace(front);
  // Sorted after m_front has its points, for the line alone: it then runs left to right instead of
  // jumping in variant order.
  std::sort(front.begin(), front.end(), [](const QPointF& a, const QPointF& b) {
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
  });
  m_frontLine->replace(front);
  Span(m_x, lowX, highX);
  Span(m_y, lowY, highY);
  m_x->setTitleText(QString::fromStdString(x));
  m_y->setTitleText(QString::fromStdString(y));
  // The marked variants may have moved or gone, so both marks are placed again.
  Mark(m_selected, m_adopted);
}

// Keeps the numbers even when no such point is plotted; the mark then stays empty and appears once
// ShowPoints brings the variant.
void ExplorePlot::Mark(int selected, int adopted) {
  m_selected = selected;
  m_adopted = adopted;
  QList<QPointF> ring;
  QList<QPointF> star;
  if (const PlotPoint* p = Find(selected))
    ring.append(QPointF(p->x, p->y));
  if (const PlotPoint* p = Find(adopted))
    star.append(QPointF(p->x, p->y));
  m_selectedMark->replace(ring);
  m_adoptedMark->replace(star);
}

std::optional<QPoint> ExplorePlot::PointOf(int variant) const {
  const PlotPoint* p = Find(variant);
  if (p == nullptr)
    return std::nullopt;
  // From figures to chart coordinates, then to the scene, then to the viewport. m_front only
  // supplies the axes, which all series share, so this also holds for points off the front.
  const QPointF scene =
      chart()->mapToScene(chart()->mapToPosition(QPointF(p->x, p->y), m_front));
  return mapFromScene(scene);
}

std::vector<int> ExplorePlot::FrontVariants() const {
  std::vector<int> front;
  for (const PlotPoint& p : m_points)
    if (p.front)
      front.push_back(p.variant);
  return front;
}

void ExplorePlot::Clicked(const QPointF& value) {
  // The variant plotted nearest the click, in screen distance; variants
  // with equal figures share a point and the lowest number answers.
  const QPointF at = chart()->mapToPosition(value, m_front);
  const PlotPoint* nearest = nullptr;
  double best = std::numeric_limits<double>::max();
  for (const PlotPoint& p : m_points) {
    const QPointF there = chart()->mapToPosition(QPointF(p.x, p.y), m_front);
    const double d = std::hypot(there.x() - at.x(), there.y() - at.y());
    // Strictly less, so the first of equally near points wins; that is the lowest number as long
    // as ShowPoints gets the points in rising order.
    if (d < best) {
      best = d;
      nearest = &p;
    }
  }
  if (nearest != nullptr)
    emit VariantClicked(nearest->variant);
}

// 0 means none, which is why variants are numbered from 1. The pointer leads into m_points and is
// good only until the next ShowPoints.
const PlotPoint* ExplorePlot::Find(int variant) const {
  if (variant == 0)
    return nullptr;
  for (const PlotPoint& p : m_points)
    if (p.variant == variant)
      return &p;
  return nullptr;
}

} // namespace kelt::flow
