// The arrows of the main window's flow chart as polygons in pixels: the
// 7-point arrow into a button's edge and the 11-point bypass arrow that runs
// round the left of the main column.
#pragma once

#include <array>
#include <vector>

namespace kelt {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

using Polygon = std::vector<Point>;

struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool operator==(const PixelRect&) const = default;
};

// Anchor kinds of DrawArrow: where the tip touches the button.
inline constexpr int ARROW_TOP_MIDDLE = 1;      // pointing down
inline constexpr int ARROW_LEFT_HALF = 2;       // pointing right
inline constexpr int ARROW_LEFT_THIRD = 3;      // pointing right
inline constexpr int ARROW_LEFT_TWO_THIRDS = 4; // pointing right
inline constexpr int ARROW_RIGHT_MIDDLE = 5;    // pointing left

// Arrow geometry, pixels.
inline constexpr int kArrowHeadLength = 10;
inline constexpr int kArrowHeadWidth = 12;
inline constexpr int kArrowLength = 16;
inline constexpr int kArrowShaftWidth = 6;
inline constexpr int kBypassInner = 16; // stroke between 16 and 22 pixels
inline constexpr int kBypassOuter = 22; // outside the left edges
inline constexpr int kBypassHeadLength = 8;

// The tip of an anchor kind on a button; an unknown kind gives the top
// middle.
Point ArrowAnchor(const PixelRect& button, int kind);

// DrawArrow's 7 points: the tip first, then round the head and the shaft.
Polygon ArrowPolygon(const PixelRect& button, int kind);

// DrawBypassArrow's 11 points from the left edge of `from` at fromFraction
// of its height to the left edge of `to` at toFraction of its height.
Polygon BypassArrowPolygon(const PixelRect& from, double fromFraction,
                           const PixelRect& to, double toFraction);

} // namespace kelt
