#include "graphics/WindowRoutines.h"

#include "datafile/FileHeader.h"
#include "graphics/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/FontMetrics.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"
#include "model/Settings.h"

#include <QFont>
#include <QListWidget>

#include <cmath>
#include <vector>

std::int32_t ComputeAxisMargins(TImage& image, std::int32_t& leftMargin, std::int32_t& bottomMargin) {
  TCanvas& canvas = image.Canvas();
  const platform::TFontValue saved = canvas.Font;
  canvas.Font = Settings.TextFont;
  const std::int32_t h = canvas.TextHeight("X");
  canvas.Font = Settings.NumberFont;
  const std::int32_t h0 = canvas.TextHeight("0");
  const std::int32_t w0 = canvas.TextWidth("0");
  canvas.Font = saved;
  const double a = std::fabs(Header.StartTime);
  const std::int32_t digits = a >= 1000000 ? 10 : (a >= 10000 ? 8 : 6);
  const std::int32_t band = platform::Round32(1.25L * h);
  leftMargin = band + digits * w0;
  bottomMargin = band + platform::Round32(1.5L * h0);
  WindowRoutines.ColorBarWidth = 8 * w0 + 40;
  return WindowRoutines.ColorBarWidth;
}

void ShowAsciiFileInList(const std::string& fileName, QListWidget* listBox, QWidget* closeButton) {
  std::vector<std::string> lines;
  if (!listBox || !platform::ReadTextLines(fileName, lines)) return;
  listBox->setVisible(true);
  if (closeButton) closeButton->setVisible(true);
  listBox->clear();
  listBox->setFont(platform::ToQFont(Settings.ReportFont));
  listBox->addItem(platform::AnsiToQString("output on file " + fileName));
  const std::size_t shown = std::min<std::size_t>(lines.size(), kMaxListedFileLines);
  QStringList items;
  items.reserve(static_cast<qsizetype>(shown));
  for (std::size_t i = 0; i < shown; ++i)
    items << platform::AnsiToQString(lines[i]);
  listBox->addItems(items);
  if (lines.size() > shown) platform::ShowInformation(kListNotCompleteMessage);
}

bool InputQueryAnsi(const std::string& caption, const std::string& prompt, std::string& value) {
  std::optional<std::string> text = platform::Dialogs::InputQuery(caption, prompt, value);
  if (!text) return false;
  value = *text;
  return true;
}
