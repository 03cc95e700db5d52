// "print actual map": the print setup without the options that belong to
// profiles (fast print, page blocking, several files, file name, file
// comment), then the map with its background on the current printer.
#include "windows/geometry/IntChoiceForm.h"

#include "geometry/LineMap.h"
#include "geometry/LineMapPrint.h"
#include "graphics/printing/PrintPreview.h"
#include "model/PrintSettings.h"
#include "platform/QtValues.h"
#include "windows/graphics/PrintSetupForm.h"

#include <QCheckBox>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace {

double EditNumber(const QLineEdit* edit) {
  bool ok = false;
  const double v = edit->text().trimmed().toFloat(&ok);
  return ok ? v : 0;
}

} // namespace

void TIntChoiceForm::SpeedButton3Click() {
  TKorvexPrint* setup = Windows.KorvexPrint;
  if (!setup) return;
  const std::vector<QCheckBox*> profileOnly = {setup->FastPrint, setup->PageBlocking,
                                               setup->PrintSeveralFiles, setup->PrintFileName,
                                               setup->PrintComment};
  for (QCheckBox* box : profileOnly)
    if (box) box->setEnabled(false);
  // The preview of this print shows the map as it is on screen.
  PrintCallerPictures[6] = {[this] { CopyToClipboardButtonClick(); }, MeasureLineMapPrint};
  setup->RunFor(6, "linemap");
  PrintCallerPictures.erase(6);
  for (QCheckBox* box : profileOnly)
    if (box) box->setEnabled(true);
  if (!PrintSettings.PrintAccepted) return;
  const bool background = BackgroundOn() && !OpenImageEnDialog1FileName.empty();
  PrintLineMap([this, background](TCanvas& canvas, const TLineMapPaperRect& r) {
    if (!background) return;
    const QImage picture = QImageReader(platform::AnsiToQString(OpenImageEnDialog1FileName)).read();
    if (picture.isNull()) return;
    const TPoint lo = MapPixel(EditNumber(XMinEdit), EditNumber(YMinEdit), r.Top, r.Left, r.Height);
    const TPoint hi = MapPixel(EditNumber(XMaxEdit), EditNumber(YMaxEdit), r.Top, r.Left, r.Height);
    // The same orientation rule as on screen (ShowBackgroundBitmap).
    const int topRowY = FlipYAxis->isChecked() ? lo.y : hi.y;
    const int bottomRowY = FlipYAxis->isChecked() ? hi.y : lo.y;
    const QImage placed = topRowY > bottomRowY ? picture.mirrored(false, true) : picture;
    QPainter painter(&canvas.Picture());
    painter.drawImage(QRect(QPoint(std::min(lo.x, hi.x), std::min(topRowY, bottomRowY)),
                            QPoint(std::max(lo.x, hi.x) - 1, std::max(topRowY, bottomRowY) - 1)),
                      placed);
  });
}
