// The header boxes of a printout: up to 30 framed or transparent boxes (or
// lines) per page, placed in centimetres from the top left corner of the
// sheet, each with six text lines in their own fonts and optionally a
// picture stretched into it. One 59404-byte record per page, kept in the
// header files (*.hea) as a plain sequence of records.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

inline constexpr int kHeaderBoxCount = 30;
inline constexpr int kHeaderBoxLines = 6;
inline constexpr int kHeaderPageCount = 100;
inline constexpr std::size_t kHeaderPageRecordSize = 59404;
inline constexpr std::size_t kHeaderBoxTextSize = 1936;

// The text block of one box. Arrays are indexed from 0 (line 1 first).
struct TPrintHeaderBoxText {
  std::array<unsigned char, 4> Reserved0{};
  std::array<std::string, kHeaderBoxLines> Lines; // ANSI, at most 255 bytes
  std::array<float, kHeaderBoxLines> LineX{}, LineY{};
  std::array<std::array<unsigned char, 4>, kHeaderBoxLines> Reserved1{}, Reserved2{};
  std::array<std::string, kHeaderBoxLines> FontName; // at most 40 bytes
  std::array<std::int32_t, kHeaderBoxLines> FontSize{};
  std::array<std::uint8_t, kHeaderBoxLines> FontStyle{};
  std::array<std::int32_t, kHeaderBoxLines> FontColor{};
};

// One page's boxes (box 1 first).
struct TPrintHeaderPage {
  std::int32_t BoxCount = 0;
  std::array<float, kHeaderBoxCount> BoxX{}, BoxY{}, BoxWidth{}, BoxHeight{};
  std::array<std::array<unsigned char, 4>, kHeaderBoxCount> Reserved1{}, Reserved2{};
  std::array<std::int32_t, kHeaderBoxCount> BoxPenWidth{}, BoxFrameColor{}, BoxFillColor{}, BoxDegree{};
  std::array<std::uint8_t, kHeaderBoxCount> BoxTransparent{}, BoxBitmapFile{};
  std::array<std::int16_t, kHeaderBoxCount> Reserved3{};
  std::array<TPrintHeaderBoxText, kHeaderBoxCount> Texts;
};

// The record bytes of a page and back. Decoding refuses (false, page
// untouched) a record of another size or a BoxCount outside 0..30.
std::string EncodeHeaderPage(const TPrintHeaderPage& page);
bool DecodeHeaderPage(const std::string& record, TPrintHeaderPage& page);

struct THeaderBoxGlobals {
  TPrintHeaderPage CurrentHeaderPage;
  // Pages 1..100 at [1..100]; empty: the page prints no boxes.
  std::array<std::unique_ptr<TPrintHeaderPage>, kHeaderPageCount + 1> HeaderPages;
  int CurrentHeaderPageNumber = 1;
  // Pages of the last layout of a print (at most 100).
  int PrintPageCount = 1;
};

inline THeaderBoxGlobals HeaderBoxes;

// Box n (1..30) of the current page to its reset values (fonts from the
// text font); other n do nothing.
void ResetHeaderBox(int n);
void ResetAllHeaderBoxes();
// Every field of box src onto box dest of the current page (both 1..30).
void CopyHeaderBox(int dest, int src);

// Reads a header file into HeaderPages[1..] for the print: every page
// buffer is released first, then one page per record up to PrintPageCount.
// A file that cannot be opened, or whose records are not all whole and
// sound (a BoxCount outside 0..30, a short last record), is refused with
// "error during assigning header-file " + name and nothing changes.
bool ReadHeaderFileForPrint(const std::string& fileName);
// The preview's "load": records 1.. up to PrintPageCount into the page
// buffers of the same number (pages beyond the file keep theirs), then page
// 1 is the current page. The same refusal as for the print.
bool LoadHeaderFileIntoPages(const std::string& fileName);
// The preview's "add": the boxes of record p are appended to the current
// page (boxes beyond 30 are dropped) and the result is stored as page p.
bool AddHeaderFile(const std::string& fileName);
// Stores the current page into its buffer and writes pages 1..PrintPageCount
// (an empty page as a page without boxes); the same message on failure.
bool WriteHeaderFile(const std::string& fileName);

// Draws the boxes of the current page on the page of the current printer
// (after GetPrinterPageMetrics in the same print job): frames and fills,
// lines, pictures (one that cannot be read is left out) and the texts.
void PrintHeaderBoxes();
