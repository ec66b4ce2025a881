// Twips arithmetic of the main window's layouts.
#include "MainWindowLayout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kelt {
namespace {

std::size_t Index(FlowButton button) {
  return static_cast<std::size_t>(button);
}

} // namespace

int RoundTwips(double value) {
  return static_cast<int>(std::lround(value));
}

PixelRect ToPixels(const TwipsRect& rect, double twipsPerPixel) {
  auto px = [twipsPerPixel](int twips) {
    return static_cast<int>(std::lround(twips / twipsPerPixel));
  };
  return {px(rect.left), px(rect.top), px(rect.width), px(rect.height)};
}

MainWindowLayout LayoutMainWindow(bool large, const MainWindowDesign& design) {
  MainWindowLayout layout;
  layout.large = large;
  layout.windowHeight = kMainWindowHeight;
  layout.windowWidth = large ? kLargeWindowWidth : kNarrowWindowWidth;

  // picMain is aligned at the top, picMsg at the bottom of the area below
  // the menu bar; both span the window.
  layout.picMain = {0, 0, layout.windowWidth,
                    layout.windowHeight - 3 * design.picMsgHeight};
  layout.picMsg = {
      0, layout.windowHeight - design.menuBarHeight - design.picMsgHeight,
      layout.windowWidth, design.picMsgHeight};
  layout.lblMsgWidth = layout.picMsg.width;

  const double w = layout.picMain.width - 2 * design.picMainBorder;
  const double h = layout.picMain.height - 2 * design.picMainBorder;
  layout.innerWidth = static_cast<int>(w);
  layout.innerHeight = static_cast<int>(h);
  const double gap = 0.06 * h;
  const int bw = design.buttonWidth;
  const int bh = design.buttonHeight;

  const int mainLeft = RoundTwips((large ? 0.33 : 0.2) * w);
  const int waveLeft = RoundTwips((large ? 0.6 : 0.65) * w);

  // The main column from the top: each button one gap below the previous.
  const FlowButton column[] = {
      FlowButton::DesignEntry, FlowButton::FunctionalSimulation,
      FlowButton::CorvatImplementation, FlowButton::TimingSimulation,
      FlowButton::Download};
  int top = RoundTwips(0.1 * h - bh / 2.0);
  for (FlowButton button : column) {
    layout.buttons[Index(button)] = {mainLeft, top, bw, bh};
    top = RoundTwips(top + bh + gap);
  }
  layout.buttons[Index(FlowButton::FunctionalWaveform)] = {
      waveLeft, layout.buttons[Index(FlowButton::FunctionalSimulation)].top, bw,
      bh};
  layout.buttons[Index(FlowButton::TimingWaveform)] = {
      waveLeft, layout.buttons[Index(FlowButton::TimingSimulation)].top, bw,
      bh};

  layout.labelsVisible = large;
  if (large) {
    const double captionColumn = 0.13 * w;
    const double waveCaptionColumn = 0.9 * w;
    for (int i = 0; i < kFlowButtonCount; ++i) {
      const auto button = static_cast<FlowButton>(i);
      const bool wave = button == FlowButton::FunctionalWaveform ||
                        button == FlowButton::TimingWaveform;
      const TwipsRect& b = layout.buttons[Index(button)];
      const double centre = wave ? waveCaptionColumn : captionColumn;
      // The waveform column is centred 0.1 W from the right edge, less than
      // half a label's width: a label that would run past the edge is made
      // narrower, still centred on its column (its text wraps).
      const int width =
          std::min(design.labelWidth,
                   static_cast<int>(2 * std::min(centre, w - centre)));
      layout.labels[Index(button)] = {
          RoundTwips(centre - width / 2.0),
          RoundTwips(b.top + b.height / 2.0 - design.labelHeight / 2.0), width,
          design.labelHeight};
    }
  }

  // The flow chart, in pixels.
  auto px = [&](FlowButton button) {
    return ToPixels(layout.buttons[Index(button)], design.twipsPerPixel);
  };
  for (FlowButton button :
       {FlowButton::FunctionalSimulation, FlowButton::CorvatImplementation,
        FlowButton::TimingSimulation, FlowButton::Download})
    layout.arrows.push_back(ArrowPolygon(px(button), ARROW_TOP_MIDDLE));
  for (FlowButton button :
       {FlowButton::FunctionalWaveform, FlowButton::TimingWaveform})
    layout.arrows.push_back(ArrowPolygon(px(button), ARROW_LEFT_HALF));
  for (FlowButton button :
       {FlowButton::FunctionalSimulation, FlowButton::TimingSimulation})
    layout.arrows.push_back(ArrowPolygon(px(button), ARROW_RIGHT_MIDDLE));
  layout.arrows.push_back(
      BypassArrowPolygon(px(FlowButton::DesignEntry), 0.5,
                         px(FlowButton::CorvatImplementation), 0.33));
  layout.arrows.push_back(
      BypassArrowPolygon(px(FlowButton::CorvatImplementation), 0.66,
                         px(FlowButton::Download), 0.5));
  return layout;
}

} // namespace kelt
