// Texts and geometry of the small shell dialogs.
#include "ShellDialogs.h"

#include "core/TextLines.h"

#include <cmath>

namespace kelt {
namespace {

int Scaled(int length, double factor) {
  return static_cast<int>(std::lround(length * factor));
}

} // namespace

std::string ShortenProjectText(const std::string& project) {
  if (project.size() <= 40)
    return project;
  // The length test above keeps size() - 39 from wrapping below zero. A 60-character path keeps
  // characters 0 to 2 and 21 to 59: 3 + 3 + 39 = 45 characters.
  return project.substr(0, 3) + "..." + project.substr(project.size() - 39);
}

std::string AboutVersionCaption() {
  // One operand has to be a std::string, since + cannot join two character pointers.
  return std::string(kVersionDesignCaption) + " " + kVersionText;
}

std::string AboutText() {
  return "The Orvane Flow Manager is a productivity tool for managing the FPGA "
         "design \r"
         "process using the Orvane automation environment Microsoft (R) "
         "Windows-based \r"
         "Electronic Design for schematic and symbol design entry, "
         "simulation, and \r"
         "analysis tools. The Orvane Flow Manager supports Corvat.";
}

std::string ReportForDisplay(const std::string& report) {
  // CR LF becomes LF; a lone CR is the report's own and stays.
  std::string text;
  text.reserve(report.size());
  ForEachLine(report, LineRule{false, false}, [&](const TextLine& line) {
    text.append(line.text);
    if (line.end == "\r\n")
      text += '\n';
    else
      text.append(line.end);
  });
  return text;
}

// For the 528 by 288 logo this gives a box of 581 (580.8 rounded) by 432, OK at 475, 29, the
// version at 274 and the agreement at 302.
AboutGeometry AboutLayout(int logoWidth, int logoHeight) {
  AboutGeometry g;
  g.height = Scaled(logoHeight, 1.5);
  g.width = Scaled(logoWidth, 1.1);
  g.okLeft = Scaled(logoWidth, 0.9);
  g.okTop = Scaled(logoHeight, 0.1);
  g.versionTop = Scaled(logoHeight, 0.95);
  g.agreementTop = Scaled(logoHeight, 1.05);
  return g;
}

} // namespace kelt
