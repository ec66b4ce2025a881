// The main window's two layouts (Large and Narrow), computed in twips from
// the window's fixed size, and the flow chart's arrows that go with them.
// Pure arithmetic: the form applies the rectangles and paints the polygons.
#pragma once

#include "FlowArrows.h"

#include <array>
#include <vector>

namespace kelt {

inline constexpr int LAYOUT_LARGE = 1;
inline constexpr int LAYOUT_NARROW = 2;

// Window size of both layouts, twips.
inline constexpr int kMainWindowHeight = 6700;
inline constexpr int kLargeWindowWidth = 6840;
inline constexpr int kNarrowWindowWidth = 4000;

struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TwipsRect&) const = default;
};

// The flow buttons, in the order of the main column and then the two
// waveform buttons.
enum class FlowButton {
  DesignEntry = 0,
  FunctionalSimulation,
  CorvatImplementation,
  TimingSimulation,
  Download,
  FunctionalWaveform,
  TimingWaveform,
};
inline constexpr int kFlowButtonCount = 7;

// What the layout takes from the form's design: the sizes of its parts.
struct MainWindowDesign {
  int picMsgHeight = 360; // message area at the bottom
  int picMainBorder = 30; // frame of picMain on each side
  int buttonWidth = 1200; // every flow button
  int buttonHeight = 780;
  int labelWidth = 1620; // every caption label
  int labelHeight = 480;
  int menuBarHeight = 300;     // the menu bar above the central area
  double twipsPerPixel = 15.0; // 96 DPI; the form passes the screen's value
};

struct MainWindowLayout {
  bool large = true;
  int windowWidth = 0; // twips
  int windowHeight = 0;
  TwipsRect picMain; // in the central area below the menu bar
  TwipsRect picMsg;
  int lblMsgWidth = 0;
  int innerWidth = 0; // W and H of the algorithm: picMain's inner size
  int innerHeight = 0;
  // In picMain's inner area, indexed by FlowButton.
  std::array<TwipsRect, kFlowButtonCount> buttons{};
  // The caption label of each button, same index; shown only in Large.
  std::array<TwipsRect, kFlowButtonCount> labels{};
  bool labelsVisible = true;
  // The flow chart in pixels of picMain's inner area.
  std::vector<Polygon> arrows;
};

// Rounds a computed twips position to an integer (half away from zero).
int RoundTwips(double value);

// Lays the window out for Large (large = true) or Narrow.
MainWindowLayout LayoutMainWindow(bool large, const MainWindowDesign& design);

// A twips rectangle in whole pixels.
PixelRect ToPixels(const TwipsRect& rect, double twipsPerPixel);

} // namespace kelt
