// The printer as the print routines see it: the device capabilities they lay
// pages out with, and a document of pages. Each page is composed into an
// RGB32 picture of the printable area at the printer's resolution (so that
// the raster operations of the plot work there as on screen) plus a layer of
// texts, and handed to the device when the page is finished: the PDF writer
// keeps the texts as text, the page-image printer paints them into its page
// pictures. The program prints on the printer chosen in the printer set-up
// (platform/widgets/SystemPrinter.h); tests install a PDF file or the
// page-image printer with its fixed metrics as the current printer.
#pragma once
#include "platform/FontValue.h"

#include <QFont>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The capabilities of the current orientation, in device pixels.
struct TPrinterCaps {
  // 0: the device draws no curves (a plain banner or line printer).
  int CurveCaps = 1;
  int PhysicalWidth = 0, PhysicalHeight = 0;
  int HorzRes = 0, VertRes = 0;
  int OffsetX = 0, OffsetY = 0;
  int DpiX = 0, DpiY = 0;
};

// A text of a page: its cell's top left corner in page pixels, the font,
// its escapement in tenths of a degree and its height in page pixels.
struct TPageText {
  int X = 0, Y = 0;
  std::string Text; // ANSI
  TFontValue Font;
  int Angle = 0;
  int PixelHeight = 0;
};

class TPrintDevice {
public:
  virtual ~TPrintDevice() = default;

  TPrinterCaps Caps() const;
  bool Landscape() const { return landscape_; }
  // Takes effect for the next document.
  void SetLandscape(bool landscape) { landscape_ = landscape; }

  // The document. BeginDoc gives an empty first page; NewPage finishes the
  // page and starts the next; EndDoc finishes the last one and closes the
  // output. Each returns false when the output failed (Error() says why);
  // a document ended early still holds the pages finished so far.
  bool BeginDoc(const std::string& title);
  bool NewPage();
  bool EndDoc();
  // Ends the document with the pages finished so far, the current one
  // dropped; with none finished nothing is output at all.
  void Abort();
  bool Printing() const { return printing_; }
  // Page of the document being composed, from 1.
  int PageNumber() const { return page_; }
  std::string Error() const { return error_; }

  // The page being composed: white at the start, HorzRes x VertRes.
  QImage& Page() { return picture_; }
  void AddText(const TPageText& text) { texts_.push_back(text); }
  const std::vector<TPageText>& Texts() const { return texts_; }

protected:
  // The caps of the portrait orientation.
  virtual TPrinterCaps PortraitCaps() const = 0;
  virtual bool StartOutput(const std::string& title) = 0;
  virtual bool EmitPage(const QImage& page, const std::vector<TPageText>& texts, bool first) = 0;
  virtual bool FinishOutput() = 0;
  // Drops a document no page of which was output.
  virtual void DiscardOutput() = 0;
  void Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }

private:
  void ClearPage();
  bool FlushPage();

  QImage picture_;
  std::vector<TPageText> texts_;
  bool landscape_ = false, printing_ = false;
  int page_ = 0;
  std::string error_;
};

// Paints the texts into a page picture (the page-image printer, previews).
void PaintPageTexts(QImage& page, const std::vector<TPageText>& texts);

// A printer with fixed metrics that keeps its finished pages as pictures.
class TPageImagePrinter : public TPrintDevice {
public:
  explicit TPageImagePrinter(const TPrinterCaps& portrait) : caps_(portrait) {}
  // An A4 sheet at dpi with a strip of offsetPixels at every side.
  static TPrinterCaps A4(int dpi, int offsetPixels);
  const std::vector<QImage>& Pages() const { return pages_; }
  std::vector<std::string> Titles;

protected:
  TPrinterCaps PortraitCaps() const override { return caps_; }
  bool StartOutput(const std::string& title) override;
  bool EmitPage(const QImage& page, const std::vector<TPageText>& texts, bool first) override;
  bool FinishOutput() override { return true; }
  void DiscardOutput() override {}

private:
  TPrinterCaps caps_;
  std::vector<QImage> pages_;
};

// A PDF file of A4 pages at the given resolution, no unprintable strip. The
// file appears only when the document ended and was written whole; an
// earlier file of that name stays until then.
class TPdfPrinter : public TPrintDevice {
public:
  TPdfPrinter(std::string fileName, int dpi = 300);
  ~TPdfPrinter() override;
  const std::string& FileName() const { return fileName_; }

protected:
  TPrinterCaps PortraitCaps() const override;
  bool StartOutput(const std::string& title) override;
  bool EmitPage(const QImage& page, const std::vector<TPageText>& texts, bool first) override;
  bool FinishOutput() override;
  void DiscardOutput() override;

private:
  struct TOutput;
  std::string fileName_;
  int dpi_;
  std::unique_ptr<TOutput> out_;
};

// The printer the print routines use; the program entry installs the
// system printer, tests their own. Never null: without one a page-image
// printer at 300 dpi stands in.
TPrintDevice& CurrentPrinter();
void SetCurrentPrinter(std::shared_ptr<TPrintDevice> printer);

// The Qt font of a page text, sized in page pixels.
QFont PageTextFont(const TFontValue& font, int pixelHeight);

} // namespace platform
