// Polygons of the flow chart's arrows.
#include "FlowArrows.h"

#include <algorithm>
#include <cmath>

namespace kelt {
namespace {

// Computes the outlines of the flow chart's arrows in whole pixels, with y growing downwards. For
// a button arrow, ArrowAnchor finds the tip on the edge and ArrowPolygon picks the matching
// direction, from which ArrowFromTip builds the shape backwards. BypassArrowPolygon traces its own
// outline between two left edges. Positions along an edge go through Fraction, which rounds to the
// nearest pixel, halves away from zero.
int Fraction(int length, double fraction) {
  return static_cast<int>(std::lround(length * fraction));
}

// The 7 points of an arrow whose tip is `tip` and which points along (dx,
// dy); (px, py) is the perpendicular.
Polygon ArrowFromTip(Point tip, int dx, int dy) {
  // Holds for unit steps along one axis only. For (dx, dy) = (0, 1) and tip (100, 50), the head
  // corners are (106, 40) and (94, 40) and the tail corners (103, 34) and (97, 34).
  const int px = dy == 0 ? 0 : 1;
  const int py = dy == 0 ? 1 : 0;
  auto at = [&](int back, int side) {
    return Point{tip.x - back * dx + side * px, tip.y - back * dy + side * py};
  };
  const int head = kArrowHeadWidth / 2;
  const int shaft = kArrowShaftWidth / 2;
  return {tip,
          at(kArrowHeadLength, head),
          at(kArrowHeadLength, shaft),
          at(kArrowLength, shaft),
          at(kArrowLength, -shaft),
          at(kArrowHeadLength, -shaft),
          at(kArrowHeadLength, -head)};
}

} // namespace

Point ArrowAnchor(const PixelRect& button, int kind) {
  switch (kind) {
  case ARROW_LEFT_HALF:
    return {button.left, button.top + Fraction(button.height, 0.5)};
  case ARROW_LEFT_THIRD:
    return {button.left, button.top + Fraction(button.height, 0.33)};
  case ARROW_LEFT_TWO_THIRDS:
    return {button.left, button.top + Fraction(button.height, 0.66)};
  case ARROW_RIGHT_MIDDLE:
    return {button.Right(), button.top + Fraction(button.height, 0.5)};
  case ARROW_TOP_MIDDLE:
  default:
    return {button.left + Fraction(button.width, 0.5), button.top};
  }
}

Polygon ArrowPolygon(const PixelRect& button, int kind) {
  const Point tip = ArrowAnchor(button, kind);
  switch (kind) {
  case ARROW_LEFT_HALF:
  case ARROW_LEFT_THIRD:
  case ARROW_LEFT_TWO_THIRDS:
    return ArrowFromTip(tip, 1, 0);
  case ARROW_RIGHT_MIDDLE:
    return ArrowFromTip(tip, -1, 0);
  case ARROW_TOP_MIDDLE:
  // Must fall back to the same kind as ArrowAnchor, or an unknown kind would get a tip and a
  // direction that disagree.
  default:
    return ArrowFromTip(tip, 0, 1);
  }
}

Polygon BypassArrowPolygon(const PixelRect& from, double fromFraction,
                           const PixelRect& to, double toFraction) {
  const int y1 = from.top + Fraction(from.height, fromFraction);
  const int y2 = to.top + Fraction(to.height, toFraction);
  // The smaller left edge keeps the vertical run outside both buttons even when they are not
  // aligned.
  const int edge = std::min(from.left, to.left);
  const int outer = edge - kBypassOuter;
  const int inner = edge - kBypassInner;
  const int half = kArrowShaftWidth / 2;
  const int head = kArrowHeadWidth / 2;
  // The stroke's outer side is the one away from the direction of travel.
  const int s = y2 >= y1 ? 1 : -1;
  // With both left edges at 100, y1 = 50 and y2 = 200, s is 1: the outer side runs from (78, 47)
  // to (78, 203), the inner from (84, 197) back to (84, 53), a stroke 6 wide.
  const int base = to.left - kBypassHeadLength;
  return {{from.left, y1 - s * half}, {outer, y1 - s * half},
          {outer, y2 + s * half},     {base, y2 + s * half},
          {base, y2 + s * head},      {to.left, y2},
          {base, y2 - s * head},      {base, y2 - s * half},
          {inner, y2 - s * half},     {inner, y1 + s * half},
          {from.left, y1 + s * half}};
}

} // namespace kelt
