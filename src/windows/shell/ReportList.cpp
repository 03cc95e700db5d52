/*
 * Copies a text file into a list box, touching the widgets only after the file has been read, so a
 * failed read leaves the earlier content in place.
 */
#include "windows/shell/ReportList.h"

#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FontMetrics.h"
#include "platform/QtValues.h"
#include "platform/TextFile.h"

#include <QListWidget>
#include <QStringList>

#include <algorithm>
#include <vector>

void ShowAsciiFileInList(const std::string& fileName, QListWidget* listBox, QWidget* closeButton) {
  std::vector<std::string> lines;
  if (!listBox || !platform::ReadTextLines(fileName, lines)) return;
  listBox->setVisible(true);
  if (closeButton) closeButton->setVisible(true);
  listBox->clear();
  listBox->setFont(platform::ToQFont(Settings.ReportFont));
  listBox->addItem(platform::MessageTextToQString("output on file " + fileName));
  // The heading is not counted: a file of 40000 lines shows 32759 and leaves out 7241, which
  // brings up the message below once the list is filled.
  const std::size_t shown = std::min<std::size_t>(lines.size(), kMaxListedFileLines);
  QStringList items;
  items.reserve(static_cast<qsizetype>(shown));
  for (std::size_t i = 0; i < shown; ++i)
    items << platform::AnsiToQString(lines[i]);
  listBox->addItems(items);
  if (lines.size() > shown) platform::ShowInformation(kListNotCompleteMessage);
}
