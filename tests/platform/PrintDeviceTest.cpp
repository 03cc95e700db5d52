// The print devices: page pictures and texts of the page-image printer, the
// PDF file checked with the poppler tools (skipped where they are missing),
// a document ended early and an output that cannot be written.
#include "platform/PrintDevice.h"

#include "support/TempDir.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::TPageImagePrinter;
using platform::TPageText;
using platform::TPdfPrinter;

// The output of a poppler tool, nullopt when it is not installed.
std::optional<std::string> Poppler(const char* tool, const QStringList& args) {
  // Tells a tool that is not installed (nullopt) from one that ran and printed nothing, which
  // gives an empty string.
  if (QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
  QProcess p;
  p.start(tool, args);
  p.waitForFinished(30000);
  return p.readAllStandardOutput().toStdString();
}

// The "Pages:" count of pdfinfo.
int PageCount(const std::string& info) {
  // The 6 is the length of "Pages:"; stoi skips the blanks after it, so "Pages:   2" gives 2.
  // Without the label the result is -1, which no expected count matches.
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

TPageText Text(int x, int y, const std::string& s) {
  TPageText t;
  // The text height of 40 is what bounds the rows 100 to 139 searched for dark pixels in the
  // page-image test.
  t.X = x, t.Y = y, t.Text = s, t.PixelHeight = 40;
  return t;
}

TEST(PrintDevice, PageImagesHoldTheDrawingAndTheTexts) {
  TPageImagePrinter printer(TPageImagePrinter::A4(100, 10));
  printer.SetLandscape(true);
  // The long side of A4 is 297 mm, at 100 dpi 297 / 25.4 * 100 = 1169 pixels; landscape makes it
  // the width, less 10 at either edge.
  EXPECT_EQ(printer.Caps().HorzRes, 1169 - 20);
  ASSERT_TRUE(printer.BeginDoc("job"));
  EXPECT_EQ(printer.Page().width(), printer.Caps().HorzRes);
  printer.Page().setPixel(5, 5, 0xff0000);
  ASSERT_TRUE(printer.NewPage());
  EXPECT_EQ(printer.PageNumber(), 2);
  EXPECT_EQ(printer.Page().pixel(5, 5), 0xffffffffu) << "a new page starts white";
  printer.AddText(Text(100, 100, "HHHH"));
  ASSERT_TRUE(printer.EndDoc());
  ASSERT_EQ(printer.Pages().size(), 2u);
  // The mask drops the alpha byte, as the pixel was set with alpha 0 and only its colour matters
  // here.
  EXPECT_EQ(printer.Pages()[0].pixel(5, 5) & 0xffffff, 0xff0000u);
  // Counts pixels whose blue byte is below 128 in the 100 by 40 box at the text's position. A
  // threshold of 50 out of 4000 proves that glyphs were drawn without depending on the font.
  int dark = 0;
  for (int y = 100; y < 140; ++y)
    for (int x = 100; x < 200; ++x)
      dark += (printer.Pages()[1].pixel(x, y) & 0xff) < 128;
  EXPECT_GT(dark, 50) << "the text is painted into the page";
  EXPECT_EQ(printer.Titles.back(), "job");
}

TEST(PrintDevice, PdfHasThePagesSizeAndText) {
  testsupport::TempDir dir;
  for (const bool landscape : {false, true}) {
    const std::string file = dir.str() + (landscape ? "/wide.pdf" : "/tall.pdf");
    TPdfPrinter pdf(file, 150);
    pdf.SetLandscape(landscape);
    ASSERT_TRUE(pdf.BeginDoc("korvexw output"));
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing appears before the document is whole";
    pdf.Page().fill(Qt::black);
    pdf.AddText(Text(300, 300, "LINE1.DAT"));
    ASSERT_TRUE(pdf.NewPage());
    pdf.AddText(Text(300, 300, "second page"));
    ASSERT_TRUE(pdf.EndDoc());
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto info = Poppler("pdfinfo", {QString::fromStdString(file)});
    // The skip returns from the whole test, so without pdfinfo the landscape round does not run
    // either.
    if (!info) GTEST_SKIP() << "pdfinfo is not installed (poppler-utils)";
    EXPECT_EQ(PageCount(*info), 2) << *info;
    // A4 is 595 by 842 points at any resolution, so the 150 dpi of the printer must not show up in
    // the page size.
    EXPECT_NE(info->find(landscape ? "842 x 595" : "595 x 842"), std::string::npos) << *info;
    // The "-" sends the text to standard output, where Poppler() reads it.
    const auto text = Poppler("pdftotext", {QString::fromStdString(file), "-"});
    EXPECT_NE(text->find("LINE1.DAT"), std::string::npos);
    EXPECT_NE(text->find("second page"), std::string::npos);
  }
}

TEST(PrintDevice, EndedEarlyAndUnwritableOutput) {
  testsupport::TempDir dir;
  const std::string file = dir.str() + "/out.pdf";
  {
    TPdfPrinter pdf(file, 72);
    ASSERT_TRUE(pdf.BeginDoc("t"));
    // Finishes page one and starts page two; Abort() then drops only the unfinished second page,
    // hence the count of 1 below.
    ASSERT_TRUE(pdf.NewPage());
    pdf.Abort();
    EXPECT_FALSE(pdf.Printing());
  }
  const auto info = Poppler("pdfinfo", {QString::fromStdString(file)});
  if (info)
    EXPECT_EQ(PageCount(*info), 1) << "a whole PDF of the finished page";
  EXPECT_TRUE(std::filesystem::exists(file));

  // Ended before any page was finished: nothing, the earlier file stays.
  const auto before = std::filesystem::file_size(file);
  {
    // Same target file as before, but no NewPage() call, so no page is finished when Abort()
    // comes.
    TPdfPrinter pdf(file, 72);
    ASSERT_TRUE(pdf.BeginDoc("t"));
    pdf.Abort();
  }
  EXPECT_EQ(std::filesystem::file_size(file), before);
  // Counts the folder's entries: out.pdf must be the only one after both aborted documents.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.str()), {}), 1) << "no scratch file left";

  TPdfPrinter nowhere(dir.str() + "/no/such/folder/out.pdf");
  EXPECT_FALSE(nowhere.BeginDoc("t"));
  EXPECT_FALSE(nowhere.Error().empty());
  EXPECT_FALSE(nowhere.Printing());
}

} // namespace
