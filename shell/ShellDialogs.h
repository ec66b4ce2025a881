// The texts and geometry of the Status, Settings and About dialogs.
#pragma once

#include <string>

namespace kelt {

// The project directory as the Status dialog shows it: longer than 40
// characters, its first 3, "..." and its last 39.
std::string ShortenProjectText(const std::string& project);

inline constexpr const char* kVersionText = "3.0Release  Aug/31/95";
inline constexpr const char* kVersionDesignCaption = "Corvat Quillon Version ";
// The design caption, a blank and the version text.
std::string AboutVersionCaption();
// The four lines of the about text, separated by a carriage return alone.
std::string AboutText();

// The Settings dialog's text: the report's CR LF line ends as line feeds.
std::string ReportForDisplay(const std::string& report);

// The About box sized from its logo (pixels).
struct AboutGeometry {
  int width = 0;
  int height = 0;
  int okLeft = 0;
  int okTop = 0;
  int versionTop = 0;
  int agreementTop = 0;
};
inline constexpr int kLogoWidth = 528;
inline constexpr int kLogoHeight = 288;
AboutGeometry AboutLayout(int logoWidth, int logoHeight);

} // namespace kelt
