/*
 * Turns the lines of the offset file into points to draw and the ranges enclosing them;
 * ReadArrayGeometry loads the text and passes it with the header's channel number to
 * ArrayGeometryOfLines, which needs no file itself.
 */
#include "exchange/ArrayGeometryView.h"

#include "datafile/OffsetTable.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

// Widens a range that is a single value, so that a lone point is shown.
void OpenUp(double& min, double& max) {
  // A range of 0 to 0 becomes -0.1 to 0.1; otherwise the margins and the label distance would be
  // 0.
  if (max != min) return;
  max += 0.1;
  min -= 0.1;
}

} // namespace

TArrayGeometry ArrayGeometryOfLines(const std::vector<std::string>& lines, double maxChannel) {
  TArrayGeometry g;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    std::int32_t channel = 0;
    double inline_ = 0, cross = 0;
    if (!(in >> channel >> inline_ >> cross)) break;
    if (channel > maxChannel) continue;
    // The line "1 0.5 0.2" gives channel 1 at X 0.2, Y -0.5.
    const TArrayGeometryPoint p{channel, cross, -inline_};
    // The ranges start at 0, so they include the origin even when the points all lie to one side.
    g.MinX = std::min(g.MinX, p.X);
    g.MaxX = std::max(g.MaxX, p.X);
    g.MinY = std::min(g.MinY, p.Y);
    g.MaxY = std::max(g.MaxY, p.Y);
    g.Points.push_back(p);
  }
  OpenUp(g.MinY, g.MaxY);
  OpenUp(g.MinX, g.MaxX);
  return g;
}

bool ReadArrayGeometry(TArrayGeometry& geometry) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(CorrectOffsetFileName(), lines)) {
    platform::ShowErrorOk("error during assigning Correct offset file CorrectOffset.txt");
    return false;
  }
  geometry = ArrayGeometryOfLines(lines, Header.ChannelNumber);
  return true;
}

std::string ArrayGeometryMouseText(double x, double y) {
  char text[96];
  std::snprintf(text, sizeof text, "x: %.7G   y: %.7G", x, y);
  return text;
}
