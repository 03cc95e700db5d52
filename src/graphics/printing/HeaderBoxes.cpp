/*
 * Keeps pages of framed text and picture boxes in memory, turns each page into a fixed-size binary
 * record and back, and prints the page being edited. Editing and printing work on
 * CurrentHeaderPage, a separate copy; the stored pages in HeaderPages are numbered from 1 and may
 * be null. Files are decoded completely before a stored page changes, so a refused file leaves
 * everything as it was. Edits reach the stored pages when a file is written or added.
 */
#include "graphics/printing/HeaderBoxes.h"

#include "graphics/Canvas.h"
#include "graphics/printing/PrinterMetrics.h"
#include "model/Settings.h"
#include "platform/PrintDevice.h"
#include "platform/Rounding.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cstring>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// Offsets of the page record and of a box's text block.
namespace off {
// The offsets are part of the file format. Each field ends where the next begins: BoxX takes 120
// bytes from 4, so BoxY starts at 124.
constexpr std::size_t BoxCount = 0, BoxX = 4, BoxY = 124, BoxWidth = 244, BoxHeight = 364, Reserved1 = 484,
                      Reserved2 = 604, PenWidth = 724, FrameColor = 844, FillColor = 964, Degree = 1084,
                      Transparent = 1204, BitmapFile = 1234, Reserved3 = 1264, Texts = 1324;
// Relative to the start of one text block. Six lines of 256 bytes from 4 end at 1540, where LineX
// starts; six font names of 41 bytes from 1636 end at 1882.
constexpr std::size_t TextReserved0 = 0, Lines = 4, LineX = 1540, LineY = 1564, TextReserved1 = 1588,
                      TextReserved2 = 1612, FontName = 1636, FontSize = 1882, FontStyle = 1906,
                      FontColor = 1912;
} // namespace off

// Stops the build when the box count or a block size changes without the record size, since the
// last text block has to end exactly at the record's end.
static_assert(off::Texts + kHeaderBoxCount * kHeaderBoxTextSize == kHeaderPageRecordSize);

// Copied bytewise because some offsets, such as 1882 for the font size, are not multiples of four.
// Numbers are stored in the byte order of the machine.
template <typename T> void Put(std::string& r, std::size_t at, T v) { std::memcpy(&r[at], &v, sizeof v); }
template <typename T> T Get(const std::string& r, std::size_t at) {
  T v;
  std::memcpy(&v, &r[at], sizeof v);
  return v;
}
// The element type of the array sets the stride in the record, so changing a field's type in the
// page structure shifts its data in the file.
template <typename T, std::size_t N>
void PutArray(std::string& r, std::size_t at, const std::array<T, N>& a) {
  for (std::size_t i = 0; i < N; ++i)
    Put(r, at + i * sizeof(T), a[i]);
}
template <typename T, std::size_t N>
void GetArray(const std::string& r, std::size_t at, std::array<T, N>& a) {
  for (std::size_t i = 0; i < N; ++i)
    a[i] = Get<T>(r, at + i * sizeof(T));
}
template <std::size_t N, std::size_t K>
void PutBytes(std::string& r, std::size_t at, const std::array<std::array<unsigned char, K>, N>& a) {
  for (std::size_t i = 0; i < N; ++i)
    std::memcpy(&r[at + i * K], a[i].data(), K);
}
template <std::size_t N, std::size_t K>
void GetBytes(const std::string& r, std::size_t at, std::array<std::array<unsigned char, K>, N>& a) {
  for (std::size_t i = 0; i < N; ++i)
    std::memcpy(a[i].data(), &r[at + i * K], K);
}

// A short string of at most max characters: its length byte first.
void PutShort(std::string& r, std::size_t at, const std::string& s, std::size_t max) {
  // Longer text is cut to max. With max at most 255 the length always fits its one byte.
  const std::size_t n = std::min(s.size(), max);
  r[at] = static_cast<char>(n);
  std::memcpy(&r[at + 1], s.data(), n);
}
std::string GetShort(const std::string& r, std::size_t at, std::size_t max) {
  // The length byte is read as unsigned, or lengths from 128 up could turn negative. A damaged
  // length is cut to max, so 200 in a font name gives 40 characters and never runs into the next
  // field.
  const std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(r[at]), max);
  return r.substr(at + 1, n);
}

void EncodeText(std::string& r, std::size_t at, const TPrintHeaderBoxText& t) {
  std::memcpy(&r[at + off::TextReserved0], t.Reserved0.data(), 4);
  for (int i = 0; i < kHeaderBoxLines; ++i) {
    PutShort(r, at + off::Lines + 256 * static_cast<std::size_t>(i), t.Lines[static_cast<std::size_t>(i)],
             255);
    PutShort(r, at + off::FontName + 41 * static_cast<std::size_t>(i),
             t.FontName[static_cast<std::size_t>(i)], 40);
  }
  PutArray(r, at + off::LineX, t.LineX);
  PutArray(r, at + off::LineY, t.LineY);
  PutBytes(r, at + off::TextReserved1, t.Reserved1);
  PutBytes(r, at + off::TextReserved2, t.Reserved2);
  PutArray(r, at + off::FontSize, t.FontSize);
  PutArray(r, at + off::FontStyle, t.FontStyle);
  PutArray(r, at + off::FontColor, t.FontColor);
}

void DecodeText(const std::string& r, std::size_t at, TPrintHeaderBoxText& t) {
  std::memcpy(t.Reserved0.data(), &r[at + off::TextReserved0], 4);
  for (int i = 0; i < kHeaderBoxLines; ++i) {
    t.Lines[static_cast<std::size_t>(i)] =
        GetShort(r, at + off::Lines + 256 * static_cast<std::size_t>(i), 255);
    t.FontName[static_cast<std::size_t>(i)] =
        GetShort(r, at + off::FontName + 41 * static_cast<std::size_t>(i), 40);
  }
  GetArray(r, at + off::LineX, t.LineX);
  GetArray(r, at + off::LineY, t.LineY);
  GetBytes(r, at + off::TextReserved1, t.Reserved1);
  GetBytes(r, at + off::TextReserved2, t.Reserved2);
  GetArray(r, at + off::FontSize, t.FontSize);
  GetArray(r, at + off::FontStyle, t.FontStyle);
  GetArray(r, at + off::FontColor, t.FontColor);
}

void ShowAssignError(const std::string& fileName) {
  platform::ShowError("error during assigning header-file " + fileName);
}

} // namespace

std::string EncodeHeaderPage(const TPrintHeaderPage& p) {
  // The record starts as zeros, so the unused tail of each short string is written as zeros and
  // not as leftover memory.
  std::string r(kHeaderPageRecordSize, '\0');
  Put(r, off::BoxCount, p.BoxCount);
  PutArray(r, off::BoxX, p.BoxX);
  PutArray(r, off::BoxY, p.BoxY);
  PutArray(r, off::BoxWidth, p.BoxWidth);
  PutArray(r, off::BoxHeight, p.BoxHeight);
  PutBytes(r, off::Reserved1, p.Reserved1);
  PutBytes(r, off::Reserved2, p.Reserved2);
  PutArray(r, off::PenWidth, p.BoxPenWidth);
  PutArray(r, off::FrameColor, p.BoxFrameColor);
  PutArray(r, off::FillColor, p.BoxFillColor);
  PutArray(r, off::Degree, p.BoxDegree);
  PutArray(r, off::Transparent, p.BoxTransparent);
  PutArray(r, off::BitmapFile, p.BoxBitmapFile);
  PutArray(r, off::Reserved3, p.Reserved3);
  for (std::size_t n = 0; n < kHeaderBoxCount; ++n)
    EncodeText(r, off::Texts + n * kHeaderBoxTextSize, p.Texts[n]);
  return r;
}

bool DecodeHeaderPage(const std::string& r, TPrintHeaderPage& page) {
  if (r.size() != kHeaderPageRecordSize) return false;
  const auto count = Get<std::int32_t>(r, off::BoxCount);
  // The count later bounds loops over the box arrays, so a record with a count outside them is
  // refused.
  if (count < 0 || count > kHeaderBoxCount) return false;
  // Decoding goes into a local page that is moved out at the end; a refused record leaves the
  // caller's page untouched.
  TPrintHeaderPage p;
  p.BoxCount = count;
  GetArray(r, off::BoxX, p.BoxX);
  GetArray(r, off::BoxY, p.BoxY);
  GetArray(r, off::BoxWidth, p.BoxWidth);
  GetArray(r, off::BoxHeight, p.BoxHeight);
  GetBytes(r, off::Reserved1, p.Reserved1);
  GetBytes(r, off::Reserved2, p.Reserved2);
  GetArray(r, off::PenWidth, p.BoxPenWidth);
  GetArray(r, off::FrameColor, p.BoxFrameColor);
  GetArray(r, off::FillColor, p.BoxFillColor);
  GetArray(r, off::Degree, p.BoxDegree);
  GetArray(r, off::Transparent, p.BoxTransparent);
  GetArray(r, off::BitmapFile, p.BoxBitmapFile);
  GetArray(r, off::Reserved3, p.Reserved3);
  for (std::size_t n = 0; n < kHeaderBoxCount; ++n)
    DecodeText(r, off::Texts + n * kHeaderBoxTextSize, p.Texts[n]);
  page = std::move(p);
  return true;
}

void ResetHeaderBox(int n) {
  // Boxes are numbered from 1 here, while the arrays start at 0. A number out of range is ignored.
  if (n < 1 || n > kHeaderBoxCount) return;
  auto& p = HeaderBoxes.CurrentHeaderPage;
  const auto i = static_cast<std::size_t>(n - 1);
  p.BoxX[i] = p.BoxY[i] = p.BoxWidth[i] = p.BoxHeight[i] = 0;
  p.Reserved1[i] = {};
  p.Reserved3[i] = 0;
  p.BoxPenWidth[i] = 1;
  p.BoxFrameColor[i] = 0;
  p.BoxFillColor[i] = 0xFFFFFF;
  p.BoxDegree[i] = 0;
  p.BoxTransparent[i] = p.BoxBitmapFile[i] = 0;
  TPrintHeaderBoxText& t = p.Texts[i];
  t.Reserved0 = {};
  const auto& font = Settings.TextFont;
  for (std::size_t l = 0; l < kHeaderBoxLines; ++l) {
    t.Lines[l].clear();
    t.LineX[l] = t.LineY[l] = 0;
    t.Reserved1[l] = {};
    // Cut to the 40 characters that the record can hold, so the name is the same after saving and
    // loading.
    t.FontName[l] = font.Name.substr(0, 40);
    t.FontSize[l] = font.Size;
    t.FontStyle[l] = static_cast<std::uint8_t>(font.Style);
    t.FontColor[l] = static_cast<std::int32_t>(font.Color);
  }
}

void ResetAllHeaderBoxes() {
  // Only the page being edited is emptied; the stored pages stay.
  HeaderBoxes.CurrentHeaderPage.BoxCount = 0;
  for (int n = 1; n <= kHeaderBoxCount; ++n)
    ResetHeaderBox(n);
}

namespace {

// The records of a header file up to the page count, all of them whole and
// sound, or nullopt (message shown).
std::optional<std::vector<TPrintHeaderPage>> ReadHeaderRecords(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::error_code ec;
  const auto size = std::filesystem::file_size(fileName, ec);
  if (!in || ec) {
    ShowAssignError(fileName);
    return std::nullopt;
  }
  // Reads no more pages than PrintPageCount allows: a file of 5 records with a count of 3 gives 3
  // pages, and the other two are not decoded. An empty file gives no pages and still counts as
  // success.
  const std::size_t pages = std::min<std::size_t>(
      size / kHeaderPageRecordSize,
      static_cast<std::size_t>(std::clamp(HeaderBoxes.PrintPageCount, 0, kHeaderPageCount)));
  std::vector<TPrintHeaderPage> read(pages);
  // A size that is not a whole number of records refuses the file, even when the pages wanted lie
  // before the broken end.
  bool sound = size % kHeaderPageRecordSize == 0;
  std::string record(kHeaderPageRecordSize, '\0');
  for (std::size_t k = 0; sound && k < pages; ++k)
    sound = in.read(record.data(), static_cast<std::streamsize>(record.size())) &&
            DecodeHeaderPage(record, read[k]);
  if (!sound) {
    ShowAssignError(fileName);
    return std::nullopt;
  }
  return read;
}

// A file without records leaves the page being edited as it is.
void ShowPageOne(std::size_t recordsRead) {
  auto& h = HeaderBoxes;
  if (recordsRead == 0) return;
  h.CurrentHeaderPageNumber = 1;
  // A copy is taken, so editing does not alter the stored page 1.
  if (h.HeaderPages[1]) h.CurrentHeaderPage = *h.HeaderPages[1];
}

// Box src of page from appended to page to, without the reserved per-box
// fields; false when page to is full.
bool AppendBox(TPrintHeaderPage& to, const TPrintHeaderPage& from, std::size_t src) {
  if (to.BoxCount >= kHeaderBoxCount) return false;
  // The old count is the index of the new box: with 2 boxes present, the new one goes to index 2
  // and the count becomes 3.
  const auto d = static_cast<std::size_t>(to.BoxCount++);
  to.BoxX[d] = from.BoxX[src], to.BoxY[d] = from.BoxY[src];
  to.BoxWidth[d] = from.BoxWidth[src], to.BoxHeight[d] = from.BoxHeight[src];
  to.BoxPenWidth[d] = from.BoxPenWidth[src];
  to.BoxFrameColor[d] = from.BoxFrameColor[src], to.BoxFillColor[d] = from.BoxFillColor[src];
  to.BoxDegree[d] = from.BoxDegree[src];
  to.BoxTransparent[d] = from.BoxTransparent[src], to.BoxBitmapFile[d] = from.BoxBitmapFile[src];
  to.Texts[d] = from.Texts[src];
  return true;
}

} // namespace

void CopyHeaderBox(int dest, int src) {
  // Both numbers count from 1. The reserved fields are copied too, unlike in AppendBox, and
  // BoxCount stays, so the caller has to raise it when dest is a new box.
  if (dest < 1 || dest > kHeaderBoxCount || src < 1 || src > kHeaderBoxCount) return;
  auto& p = HeaderBoxes.CurrentHeaderPage;
  const auto d = static_cast<std::size_t>(dest - 1), s = static_cast<std::size_t>(src - 1);
  p.BoxX[d] = p.BoxX[s], p.BoxY[d] = p.BoxY[s], p.BoxWidth[d] = p.BoxWidth[s],
  p.BoxHeight[d] = p.BoxHeight[s];
  p.Reserved1[d] = p.Reserved1[s], p.Reserved2[d] = p.Reserved2[s], p.Reserved3[d] = p.Reserved3[s];
  p.BoxPenWidth[d] = p.BoxPenWidth[s];
  p.BoxFrameColor[d] = p.BoxFrameColor[s], p.BoxFillColor[d] = p.BoxFillColor[s];
  p.BoxDegree[d] = p.BoxDegree[s];
  p.BoxTransparent[d] = p.BoxTransparent[s], p.BoxBitmapFile[d] = p.BoxBitmapFile[s];
  p.Texts[d] = p.Texts[s];
}

bool ReadHeaderFileForPrint(const std::string& fileName) {
  auto read = ReadHeaderRecords(fileName);
  if (!read) return false;
  // Cleared only after the file was read successfully. Pages beyond the end of the file are then
  // null, and the page being edited is not touched.
  for (auto& page : HeaderBoxes.HeaderPages)
    page.reset();
  for (std::size_t k = 0; k < read->size(); ++k)
    HeaderBoxes.HeaderPages[k + 1] = std::make_unique<TPrintHeaderPage>(std::move((*read)[k]));
  return true;
}

bool LoadHeaderFileIntoPages(const std::string& fileName) {
  auto read = ReadHeaderRecords(fileName);
  if (!read) return false;
  // Stored pages beyond the file's last record are kept, in contrast to ReadHeaderFileForPrint: a
  // file of 2 records replaces pages 1 and 2 and leaves page 3.
  for (std::size_t k = 0; k < read->size(); ++k)
    HeaderBoxes.HeaderPages[k + 1] = std::make_unique<TPrintHeaderPage>(std::move((*read)[k]));
  ShowPageOne(read->size());
  return true;
}

bool AddHeaderFile(const std::string& fileName) {
  auto read = ReadHeaderRecords(fileName);
  if (!read) return false;
  auto& h = HeaderBoxes;
  for (std::size_t k = 0; k < read->size(); ++k) {
    const TPrintHeaderPage& from = (*read)[k];
    // Stops at the first box that finds the page full; the remaining boxes of this record are
    // dropped without a message.
    for (std::size_t b = 0; b < static_cast<std::size_t>(from.BoxCount); ++b)
      if (!AppendBox(h.CurrentHeaderPage, from, b)) break;
    h.HeaderPages[k + 1] = std::make_unique<TPrintHeaderPage>(h.CurrentHeaderPage);
  }
  ShowPageOne(read->size());
  return true;
}

bool WriteHeaderFile(const std::string& fileName) {
  auto& h = HeaderBoxes;
  const int current = std::clamp(h.CurrentHeaderPageNumber, 1, kHeaderPageCount);
  // The page being edited is stored first, or its latest changes would be missing from the file.
  h.HeaderPages[static_cast<std::size_t>(current)] = std::make_unique<TPrintHeaderPage>(h.CurrentHeaderPage);
  std::string bytes;
  const TPrintHeaderPage empty;
  for (int p = 1; p <= std::clamp(h.PrintPageCount, 0, kHeaderPageCount); ++p) {
    const auto& page = h.HeaderPages[static_cast<std::size_t>(p)];
    // A null page is written as a default one, so that page p keeps its place at (p - 1) record
    // sizes from the start.
    bytes += EncodeHeaderPage(page ? *page : empty);
  }
  if (platform::WriteFileSafely(fileName, bytes)) return true;
  ShowAssignError(fileName);
  return false;
}

namespace {

// A box moved far off the sheet gives corners whose differences stay in the int range.
int PageX(double cm) {
  // Across and down have their own resolution and offset, so a box keeps its proportions on
  // printers whose two resolutions differ.
  return platform::RoundPixel(cm * PrinterMetrics.PrinterPixelsPerCmX, -PrinterMetrics.PrinterOffsetX);
}
int PageY(double cm) {
  return platform::RoundPixel(cm * PrinterMetrics.PrinterPixelsPerCmY, -PrinterMetrics.PrinterOffsetY);
}

void DrawPicture(QImage& page, const std::string& file, int left, int top, int right, int bottom) {
  QImage picture;
  // The picture is inset by 2 pixels on each side to leave the frame visible: a box 100 pixels
  // wide gives 96. Boxes of 4 pixels or less would leave nothing to draw, and a file that cannot
  // be loaded leaves the box without a picture.
  if (right - left <= 4 || bottom - top <= 4 || !picture.load(QString::fromLocal8Bit(file.c_str()))) return;
  QPainter p(&page);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // The picture is stretched to fill the rectangle, whatever its own proportions.
  p.drawImage(QRect(left + 2, top + 2, right - left - 4, bottom - top - 4), picture);
}

void PrintBox(platform::TPrintDevice& printer, TCanvas& canvas, const TPrintHeaderPage& p, std::size_t i) {
  const int left = PageX(p.BoxX[i]), top = PageY(p.BoxY[i]);
  // The far corner is rounded from position plus size, not from a rounded size, so boxes that
  // touch in centimetres share the same pixel edge.
  const int right = PageX(static_cast<double>(p.BoxX[i]) + p.BoxWidth[i]);
  const int bottom = PageY(static_cast<double>(p.BoxY[i]) + p.BoxHeight[i]);
  // Pen width 0 means no frame: the style becomes Clear, while the width itself is kept at 1 or
  // more.
  canvas.Pen = {static_cast<TColor>(p.BoxFrameColor[i]), std::max(1, p.BoxPenWidth[i]),
                p.BoxPenWidth[i] > 0 ? TPenStyle::Solid : TPenStyle::Clear, TPenMode::Copy};
  canvas.Brush = {static_cast<TColor>(p.BoxFillColor[i]),
                  p.BoxTransparent[i] ? TBrushStyle::Clear : TBrushStyle::Solid};
  canvas.MoveTo(left, top);
  // A box at most 0.05 cm wide or high is drawn as a line between its corners, which is how a page
  // gets ruled lines.
  if (std::abs(p.BoxWidth[i]) <= 0.05f || std::abs(p.BoxHeight[i]) <= 0.05f)
    canvas.LineTo(right, bottom);
  else
    canvas.Rectangle(left, top, right, bottom);
  const TPrintHeaderBoxText& t = p.Texts[i];
  const bool picture = p.BoxBitmapFile[i] != 0;
  if (picture) DrawPicture(printer.Page(), t.Lines[5], left, top, right, bottom);
  for (std::size_t l = 0; l < kHeaderBoxLines; ++l) {
    if (t.Lines[l].empty() || (picture && l == 5)) continue;
    platform::TPageText text;
    // Line positions are relative to the box corner, so the text moves along with its box.
    text.X = PageX(static_cast<double>(p.BoxX[i]) + t.LineX[l]);
    text.Y = PageY(static_cast<double>(p.BoxY[i]) + t.LineY[l]);
    text.Text = t.Lines[l];
    text.Font = {t.FontName[l], t.FontSize[l], t.FontStyle[l], static_cast<std::uint32_t>(t.FontColor[l])};
    // Whole degrees become tenths, 90 giving 900; the product is formed in 64 bits so that a large
    // value cannot overflow. Zero and negative angles print level.
    text.Angle = p.BoxDegree[i] > 0 ? PagePixel(std::int64_t{p.BoxDegree[i]} * 10) : 0;
    text.PixelHeight = FontPixelHeight(text.Font, std::max(1, PrinterMetrics.PrinterDpiY));
    printer.AddText(text);
  }
}

} // namespace

void PrintHeaderBoxes() {
  platform::TPrintDevice& printer = platform::CurrentPrinter();
  // Outside a running print job there is no page to draw on, so the call does nothing.
  if (!printer.Printing()) return;
  // The page to print has to be in CurrentHeaderPage before the call; the stored pages are not
  // looked at.
  const TPrintHeaderPage& p = HeaderBoxes.CurrentHeaderPage;
  TCanvas canvas(printer.Page());
  canvas.IsPrinter = true;
  canvas.PixelsPerInch = std::max(1, PrinterMetrics.PrinterDpiY);
  // Bounds the count again, since the page being edited need not come from a checked record. Later
  // boxes are drawn over earlier ones.
  const int boxes = std::clamp(p.BoxCount, 0, kHeaderBoxCount);
  for (int n = 0; n < boxes; ++n)
    PrintBox(printer, canvas, p, static_cast<std::size_t>(n));
}
