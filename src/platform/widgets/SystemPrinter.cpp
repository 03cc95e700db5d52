#include "platform/widgets/SystemPrinter.h"

#include "platform/Dialogs.h"
#include "platform/QtValues.h"

#include <QFontMetrics>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

struct TSystemPrinter::TJob {
  QPainter Painter;
};

TSystemPrinter::TSystemPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TSystemPrinter::~TSystemPrinter() {
  if (Printing()) Abort();
}

TPrinterCaps TSystemPrinter::PortraitCaps() const {
  QPrinter& p = *printer_;
  const QPageLayout::Orientation was = p.pageLayout().orientation();
  p.setPageOrientation(QPageLayout::Portrait);
  const int dpi = p.resolution();
  const QRect full = p.pageLayout().fullRectPixels(dpi);
  const QRect paint = p.pageLayout().paintRectPixels(dpi);
  p.setPageOrientation(was);
  TPrinterCaps c;
  c.DpiX = c.DpiY = dpi;
  c.PhysicalWidth = full.width();
  c.PhysicalHeight = full.height();
  c.HorzRes = paint.width();
  c.VertRes = paint.height();
  c.OffsetX = paint.left();
  c.OffsetY = paint.top();
  return c;
}

bool TSystemPrinter::StartOutput(const std::string& title) {
  printer_->setPageOrientation(Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer_->setDocName(AnsiToQString(title));
  job_ = std::make_unique<TJob>();
  return true;
}

bool TSystemPrinter::EmitPage(const QImage& page, const std::vector<TPageText>& texts, bool first) {
  if (!job_) return false;
  QPainter& p = job_->Painter;
  if (first) {
    if (!p.begin(printer_.get())) return false;
  } else if (!printer_->newPage()) {
    return false;
  }
  // The painter's origin is the top left corner of the printable area.
  p.drawImage(QPoint(0, 0), page);
  for (const TPageText& t : texts) {
    const QFont f = PageTextFont(t.Font, t.PixelHeight);
    p.save();
    p.translate(t.X, t.Y);
    if (t.Angle != 0) p.rotate(-t.Angle / 10.0);
    p.setFont(f);
    p.setPen(ToQColor(t.Font.Color));
    p.drawText(0, QFontMetrics(f, printer_.get()).ascent(), AnsiToQString(t.Text));
    p.restore();
  }
  return true;
}

bool TSystemPrinter::FinishOutput() {
  if (!job_) return false;
  const bool ok = !job_->Painter.isActive() || job_->Painter.end();
  job_.reset();
  return ok && printer_->printerState() != QPrinter::Error;
}

void TSystemPrinter::DiscardOutput() {
  if (job_ && job_->Painter.isActive()) {
    printer_->abort();
    job_->Painter.end();
  }
  job_.reset();
}

namespace {
std::shared_ptr<TSystemPrinter>& System() {
  static std::shared_ptr<TSystemPrinter> printer;
  return printer;
}
QPrinter* SystemQPrinter() { return System() ? &System()->Printer() : nullptr; }
} // namespace

void InstallSystemPrinter() {
  System() = std::make_shared<TSystemPrinter>();
  SetCurrentPrinter(System());
}

bool ShowPrinterSetupDialog() {
  return Dialogs::RunModal("PrinterSetup", [] {
           QPrinter* printer = SystemQPrinter();
           if (!printer) return static_cast<int>(mrCancel);
           QPageSetupDialog dialog(printer);
           return dialog.exec() == QDialog::Accepted ? static_cast<int>(mrOk) : static_cast<int>(mrCancel);
         }) == mrOk;
}

bool ShowPrintDialog() {
  return Dialogs::RunModal("PrintDialog", [] {
           QPrinter* printer = SystemQPrinter();
           if (!printer) return static_cast<int>(mrCancel);
           QPrintDialog dialog(printer);
           dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
           return dialog.exec() == QDialog::Accepted ? static_cast<int>(mrOk) : static_cast<int>(mrCancel);
         }) == mrOk;
}

} // namespace platform
