/*
 * Runs a print document page by page. The base class holds the page picture, its texts, the page
 * number and the first error, and drives the device through StartOutput, EmitPage and then
 * FinishOutput or DiscardOutput. Callers go from BeginDoc through NewPage to EndDoc or Abort,
 * drawing in between. The page-image printer keeps finished pages in memory; the PDF printer
 * writes a scratch file that takes the target's name at the end. One shared pointer holds the
 * current printer.
 */
#include "platform/PrintDevice.h"

#include "platform/FontMetrics.h"
#include "platform/QtValues.h"
#include "platform/SafeRewrite.h"

#include <QFile>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <utility>

namespace platform {

TPrinterCaps TPrintDevice::Caps() const {
  TPrinterCaps c = PortraitCaps();
  if (!landscape_) return c;
  // Landscape is the portrait sheet with its axes exchanged: A4 at 300 dpi goes from 2480 x 3508
  // to 3508 x 2480.
  std::swap(c.PhysicalWidth, c.PhysicalHeight);
  std::swap(c.HorzRes, c.VertRes);
  std::swap(c.OffsetX, c.OffsetY);
  std::swap(c.DpiX, c.DpiY);
  return c;
}

void TPrintDevice::ClearPage() {
  const TPrinterCaps c = Caps();
  // At least one pixel each way, since a QImage of zero size is null and cannot be painted on.
  picture_ = QImage(std::max(1, c.HorzRes), std::max(1, c.VertRes), QImage::Format_RGB32);
  picture_.fill(Qt::white);
  texts_.clear();
}

bool TPrintDevice::FlushPage() {
  if (!EmitPage(picture_, texts_, page_ == 1)) {
    Fail("error during writing the print output");
    return false;
  }
  return true;
}

bool TPrintDevice::BeginDoc(const std::string& title) {
  error_.clear();
  page_ = 0;
  if (!StartOutput(title)) {
    // Fail keeps the first reason, so a message the device set itself in StartOutput outlasts this
    // general one.
    Fail("the printer could not be opened");
    return false;
  }
  printing_ = true;
  page_ = 1;
  ClearPage();
  return true;
}

bool TPrintDevice::NewPage() {
  if (!printing_) return false;
  // On failure the page and its number stay and the document remains open; the caller still has to
  // end it with EndDoc or Abort.
  if (!FlushPage()) return false;
  ++page_;
  ClearPage();
  return true;
}

bool TPrintDevice::EndDoc() {
  if (!printing_) return error_.empty();
  printing_ = false;
  const bool flushed = FlushPage();
  // Runs even when the last page failed, so that the device closes its output in either case.
  const bool finished = FinishOutput();
  if (!finished) Fail("error during writing the print output");
  // Gives the page memory back: an A4 picture at 300 dpi takes about 35 MB.
  picture_ = QImage();
  texts_.clear();
  return flushed && finished;
}

void TPrintDevice::Abort() {
  if (!printing_) return;
  printing_ = false;
  // Nothing of the dropped page reaches the output, but the pages before it
  // still make a whole document.
  if (page_ == 1)
    DiscardOutput();
  else
    FinishOutput();
  picture_ = QImage();
  texts_.clear();
}

QFont PageTextFont(const TFontValue& font, int pixelHeight) {
  QFont q = ToQFont(font);
  // Qt refuses a pixel size of 0 or less, hence the lower bound.
  q.setPixelSize(std::max(1, pixelHeight));
  return q;
}

void PaintPageTexts(QImage& page, const std::vector<TPageText>& texts) {
  if (texts.empty()) return;
  QPainter p(&page);
  for (const TPageText& t : texts) {
    const QFont f = PageTextFont(t.Font, t.PixelHeight);
    p.save();
    // With the origin moved to the cell's corner, the rotation below turns the text about that
    // corner. Angle counts counterclockwise and Qt clockwise, so 900 becomes -90 degrees and the
    // text runs upwards.
    p.translate(t.X, t.Y);
    if (t.Angle != 0) p.rotate(-t.Angle / 10.0);
    p.setFont(f);
    p.setPen(ToQColor(t.Font.Color));
    // drawText wants the baseline; going down by the ascent puts the top of the cell at the
    // origin.
    p.drawText(0, QFontMetrics(f).ascent(), AnsiToQString(t.Text));
    p.restore();
  }
}

// ------------------------------------------------------------ page images

TPrinterCaps TPageImagePrinter::A4(int dpi, int offsetPixels) {
  TPrinterCaps c;
  c.DpiX = c.DpiY = dpi;
  // Centimetres to inches to pixels, rounded: at 300 dpi 2480.3 gives 2480 and 3507.9 gives 3508.
  // An offset of 100 then leaves 2280 x 3308 printable.
  c.PhysicalWidth = static_cast<int>(21.0 / 2.54 * dpi + 0.5);
  c.PhysicalHeight = static_cast<int>(29.7 / 2.54 * dpi + 0.5);
  c.OffsetX = c.OffsetY = offsetPixels;
  c.HorzRes = c.PhysicalWidth - 2 * offsetPixels;
  c.VertRes = c.PhysicalHeight - 2 * offsetPixels;
  return c;
}

bool TPageImagePrinter::StartOutput(const std::string& title) {
  // Pages belong to the latest document only, while Titles collects those of all documents
  // started.
  pages_.clear();
  Titles.push_back(title);
  return true;
}

bool TPageImagePrinter::EmitPage(const QImage& page, const std::vector<TPageText>& texts, bool) {
  QImage copy = page.copy();
  PaintPageTexts(copy, texts);
  pages_.push_back(std::move(copy));
  return true;
}

// ------------------------------------------------------------------- PDF

struct TPdfPrinter::TOutput {
  // Members are destroyed from the last to the first: the painter before the writer it draws on,
  // the writer before its file.
  std::string Scratch;
  QFile File;
  std::unique_ptr<QPdfWriter> Writer;
  QPainter Painter;
};

TPdfPrinter::TPdfPrinter(std::string fileName, int dpi) : fileName_(std::move(fileName)), dpi_(dpi) {}

TPdfPrinter::~TPdfPrinter() {
  // Has to happen here, as the base destructor could no longer reach this class's overrides. Pages
  // already finished are still saved.
  if (Printing()) Abort();
}

TPrinterCaps TPdfPrinter::PortraitCaps() const {
  TPrinterCaps c = TPageImagePrinter::A4(dpi_, 0);
  return c;
}

bool TPdfPrinter::StartOutput(const std::string& title) {
  out_ = std::make_unique<TOutput>();
  out_->Scratch = UniqueScratchName(fileName_);
  out_->File.setFileName(QString::fromStdString(out_->Scratch));
  if (!out_->File.open(QIODevice::WriteOnly)) {
    out_.reset();
    return false;
  }
  out_->Writer = std::make_unique<QPdfWriter>(&out_->File);
  // Makes one painter unit one page pixel; with the zero margins below, the origin is the corner
  // of the sheet.
  out_->Writer->setResolution(dpi_);
  out_->Writer->setTitle(AnsiToQString(title));
  out_->Writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                          Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0)));
  return true;
}

bool TPdfPrinter::EmitPage(const QImage& page, const std::vector<TPageText>& texts, bool first) {
  if (!out_) return false;
  // Beginning the painter opens the first page by itself; newPage there would leave a blank sheet
  // in front.
  if (first) {
    if (!out_->Painter.begin(out_->Writer.get())) return false;
  } else if (!out_->Writer->newPage()) {
    return false;
  }
  QPainter& p = out_->Painter;
  const TPrinterCaps c = Caps();
  p.drawImage(QPoint(c.OffsetX, c.OffsetY), page);
  for (const TPageText& t : texts) {
    const QFont f = PageTextFont(t.Font, t.PixelHeight);
    p.save();
    p.translate(c.OffsetX + t.X, c.OffsetY + t.Y);
    if (t.Angle != 0) p.rotate(-t.Angle / 10.0);
    p.setFont(f);
    p.setPen(ToQColor(t.Font.Color));
    p.drawText(0, QFontMetrics(f).ascent(), AnsiToQString(t.Text));
    p.restore();
  }
  return out_->File.error() == QFileDevice::NoError;
}

bool TPdfPrinter::FinishOutput() {
  if (!out_) return false;
  // Ending the painter completes the PDF, so it comes before the writer goes and the file is
  // flushed.
  if (out_->Painter.isActive()) out_->Painter.end();
  out_->Writer.reset();
  // The error is read before the close, which may reset it, and again afterwards, because closing
  // can fail too.
  const bool written = out_->File.flush() && out_->File.error() == QFileDevice::NoError;
  out_->File.close();
  const bool whole = written && out_->File.error() == QFileDevice::NoError;
  // Copied out because the reset destroys the name along with the file object.
  const std::string scratch = out_->Scratch;
  out_.reset();
  if (!whole) {
    std::remove(scratch.c_str());
    return false;
  }
  return CommitScratchFile(scratch, fileName_);
}

void TPdfPrinter::DiscardOutput() {
  if (!out_) return;
  if (out_->Painter.isActive()) out_->Painter.end();
  out_->Writer.reset();
  out_->File.close();
  std::remove(out_->Scratch.c_str());
  out_.reset();
}

// --------------------------------------------------------------- current

namespace {
std::shared_ptr<TPrintDevice>& Current() {
  static std::shared_ptr<TPrintDevice> printer;
  return printer;
}
} // namespace

TPrintDevice& CurrentPrinter() {
  // Made on first use. The returned reference is good only while that printer stays installed or
  // is owned elsewhere.
  if (!Current()) Current() = std::make_shared<TPageImagePrinter>(TPageImagePrinter::A4(300, 0));
  return *Current();
}

// A null pointer drops the current printer, and the next CurrentPrinter call makes a fresh default
// one.
void SetCurrentPrinter(std::shared_ptr<TPrintDevice> printer) { Current() = std::move(printer); }

} // namespace platform
