// The header-box record field by field from a fixture built byte by byte,
// header files written and read for a print, and the files refused.
#include "graphics/printing/HeaderBoxes.h"

#include "graphics/printing/PrinterMetrics.h"
#include "model/Settings.h"
#include "platform/PrintDevice.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

template <typename T> void Set(std::string& r, std::size_t at, T v) { std::memcpy(&r[at], &v, sizeof v); }

// Box 1 a framed box with a text, box 2 a transparent picture box.
std::string Fixture(std::int32_t boxCount = 2) {
  // Full length from the start: the writes below only overwrite, and a field that is not set
  // decodes as zero or as an empty text.
  std::string r(kHeaderPageRecordSize, '\0');
  Set(r, 0, boxCount);
  // Each four-byte field is an array over 30 boxes, so the next array starts 120 bytes on: BoxX at
  // 4, BoxY at 124, BoxWidth at 244. Box n sits at start + 4 * (n - 1).
  Set(r, 4, 1.5f);           // BoxX[1]
  Set(r, 4 + 4, 7.25f);      // BoxX[2]
  Set(r, 124 + 4, 2.0f);     // BoxY[2]
  Set(r, 244, 5.0f);         // BoxWidth[1]
  Set(r, 364 + 4, 0.03f);    // BoxHeight[2]
  Set(r, 724, 3);            // BoxPenWidth[1]
  Set(r, 844 + 4, 0x0000FF); // BoxFrameColor[2]
  Set(r, 964, 0xFFFFFF);     // BoxFillColor[1]
  Set(r, 1084 + 4, 90);      // BoxDegree[2]
  // From here the flags take one byte a box, so box 2 is one byte on, not four.
  r[1204 + 1] = 1;           // BoxTransparent[2]
  r[1234 + 1] = 1;           // BoxBitmapFile[2]
  // The text blocks follow one another, 1936 bytes for each box; thirty of them end at 1324 + 30 *
  // 1936 = 59404.
  const std::size_t box1 = 1324, box2 = 1324 + 1936;
  // A line is a length byte followed by room for 255 characters. Line n therefore has its length
  // at 4 + 256 * (n - 1), and the six lines end at 1540, where LineX begins.
  r[box1 + 4] = 5;
  std::memcpy(&r[box1 + 5], "Title", 5); // line 1
  Set(r, box1 + 1540 + 4, 0.5f);         // LineX[2]
  Set(r, box1 + 1564 + 20, 1.75f);       // LineY[6]
  r[box1 + 1636] = 5;
  std::memcpy(&r[box1 + 1637], "Arial", 5); // FontName[1]
  Set(r, box1 + 1882, 12);                  // FontSize[1]
  r[box1 + 1906 + 1] = 3;                   // FontStyle[2]: bold italic
  Set(r, box1 + 1912 + 20, 0x00FF00);       // FontColor[6]
  r[box2 + 4 + 5 * 256] = 8;
  std::memcpy(&r[box2 + 5 + 5 * 256], "logo.png", 8); // line 6: the picture
  return r;
}

// Joins the records without header or separator, as the readers expect them. Binary mode keeps
// bytes that look like line ends, and opening truncates, so a test may write the same name again.
void WriteRecords(const std::string& file, const std::vector<std::string>& records) {
  std::ofstream out(file, std::ios::binary);
  for (const auto& r : records)
    out << r;
}

// HeaderBoxes is global, so each test starts from empty page buffers, an empty current page with
// number 1 and a page count of 1.
class HeaderBoxFiles : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    for (auto& p : HeaderBoxes.HeaderPages)
      p.reset();
    HeaderBoxes.CurrentHeaderPage = TPrintHeaderPage{};
    HeaderBoxes.CurrentHeaderPageNumber = 1;
    HeaderBoxes.PrintPageCount = 1;
  }
  // Counts the allocated buffers over the whole array, not just up to PrintPageCount, so a buffer
  // filled beyond the page count would show too.
  int Filled() {
    int n = 0;
    for (const auto& p : HeaderBoxes.HeaderPages)
      n += p != nullptr;
    return n;
  }
  testsupport::TempDir dir;
};

// Box and line numbers count from 1 in the fixture's comments and from 0 in the decoded arrays:
// BoxX[2] there is p.BoxX[1] here.
TEST(HeaderBoxRecord, FieldsAtTheirOffsetsAndBackByteForByte) {
  const std::string bytes = Fixture();
  TPrintHeaderPage p;
  ASSERT_TRUE(DecodeHeaderPage(bytes, p));
  EXPECT_EQ(p.BoxCount, 2);
  EXPECT_FLOAT_EQ(p.BoxX[0], 1.5f);
  EXPECT_FLOAT_EQ(p.BoxX[1], 7.25f);
  EXPECT_FLOAT_EQ(p.BoxY[1], 2.0f);
  EXPECT_FLOAT_EQ(p.BoxWidth[0], 5.0f);
  EXPECT_FLOAT_EQ(p.BoxHeight[1], 0.03f);
  EXPECT_EQ(p.BoxPenWidth[0], 3);
  EXPECT_EQ(p.BoxFrameColor[1], 0x0000FF);
  EXPECT_EQ(p.BoxFillColor[0], 0xFFFFFF);
  EXPECT_EQ(p.BoxDegree[1], 90);
  EXPECT_EQ(p.BoxTransparent[0], 0);
  EXPECT_EQ(p.BoxTransparent[1], 1);
  EXPECT_EQ(p.BoxBitmapFile[1], 1);
  const auto& t = p.Texts[0];
  EXPECT_EQ(t.Lines[0], "Title");
  EXPECT_FLOAT_EQ(t.LineX[1], 0.5f);
  EXPECT_FLOAT_EQ(t.LineY[5], 1.75f);
  EXPECT_EQ(t.FontName[0], "Arial");
  EXPECT_EQ(t.FontSize[0], 12);
  EXPECT_EQ(t.FontStyle[1], 3);
  EXPECT_EQ(t.FontColor[5], 0x00FF00);
  EXPECT_EQ(p.Texts[1].Lines[5], "logo.png");
  // Comparing whole records also covers the bytes no field check above looks at, such as the
  // unused boxes.
  EXPECT_EQ(EncodeHeaderPage(p), bytes);
}

TEST(HeaderBoxRecord, ImpossibleRecordsAreRefused) {
  TPrintHeaderPage p;
  // A value none of the bad records holds, so a partly decoded page would be noticed.
  p.BoxCount = 7;
  // One box more than the 30 slots, a negative count, and a record one byte short of 59404.
  for (const std::string& bad : {Fixture(31), Fixture(-1), Fixture().substr(0, 59403)}) {
    EXPECT_FALSE(DecodeHeaderPage(bad, p));
    EXPECT_EQ(p.BoxCount, 7) << "the page is untouched";
  }
  // An overlong length byte reads no further than its field.
  std::string r = Fixture();
  // 255 is the most a length byte can hold and exactly the room of a line, so the text becomes
  // "Title" followed by 250 zero characters.
  r[1324 + 4] = static_cast<char>(255);
  ASSERT_TRUE(DecodeHeaderPage(r, p));
  EXPECT_EQ(p.Texts[0].Lines[0].size(), 255u);
}

TEST_F(HeaderBoxFiles, SavingWritesOneRecordPerPage) {
  HeaderBoxes.PrintPageCount = 3;
  ASSERT_TRUE(DecodeHeaderPage(Fixture(), HeaderBoxes.CurrentHeaderPage));
  // The edited page lives in CurrentHeaderPage, not in the buffers. Saving must put it at its
  // number, so it is the second record; page 1 has no buffer and is still written as a full record
  // with no boxes.
  HeaderBoxes.CurrentHeaderPageNumber = 2;
  const std::string file = dir.str() + "/boxes.hea";
  ASSERT_TRUE(WriteHeaderFile(file));
  EXPECT_EQ(std::filesystem::file_size(file), 3 * kHeaderPageRecordSize);
  // More pages than the file has records: reading succeeds and leaves the pages beyond the file
  // without a buffer.
  HeaderBoxes.PrintPageCount = 5;
  ASSERT_TRUE(ReadHeaderFileForPrint(file));
  EXPECT_EQ(HeaderBoxes.HeaderPages[1]->BoxCount, 0);
  EXPECT_EQ(HeaderBoxes.HeaderPages[2]->BoxCount, 2);
  EXPECT_EQ(HeaderBoxes.HeaderPages[2]->Texts[0].Lines[0], "Title");
  EXPECT_EQ(Filled(), 3) << "pages 4 and 5 print no boxes";

  EXPECT_FALSE(WriteHeaderFile(dir.str() + "/no/such/boxes.hea"));
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during assigning header-file " + dir.str() + "/no/such/boxes.hea");
}

TEST_F(HeaderBoxFiles, ReadingStopsAtThePageCount) {
  const std::string file = dir.str() + "/three.hea";
  WriteRecords(file, {Fixture(1), Fixture(2), Fixture(0)});
  HeaderBoxes.PrintPageCount = 2;
  ASSERT_TRUE(ReadHeaderFileForPrint(file));
  EXPECT_EQ(Filled(), 2);
  EXPECT_EQ(HeaderBoxes.HeaderPages[2]->BoxCount, 2);
}

TEST_F(HeaderBoxFiles, UnsoundFilesChangeNothing) {
  HeaderBoxes.PrintPageCount = 3;
  // A recognisable page 1 (4 boxes), so that a refused file which had already replaced it would be
  // caught.
  HeaderBoxes.HeaderPages[1] = std::make_unique<TPrintHeaderPage>();
  HeaderBoxes.HeaderPages[1]->BoxCount = 4;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // In both files the first record is sound and the second is not: one has 31 boxes, the other
  // only 100 bytes. The reader has to check every record it needs before it stores the first.
  const Case cases[] = {{"count.hea", Fixture(1) + Fixture(31)},
                        {"short.hea", Fixture(1) + Fixture(1).substr(0, 100)}};
  for (const Case& c : cases) {
    const std::string file = dir.str() + "/" + c.name;
    WriteRecords(file, {c.bytes});
    EXPECT_FALSE(ReadHeaderFileForPrint(file)) << c.name;
    EXPECT_EQ(platform::Dialogs::LastText(), "error during assigning header-file " + file);
    EXPECT_EQ(Filled(), 1);
    EXPECT_EQ(HeaderBoxes.HeaderPages[1]->BoxCount, 4);
  }
  EXPECT_FALSE(ReadHeaderFileForPrint(dir.str() + "/missing.hea"));
  EXPECT_EQ(HeaderBoxes.HeaderPages[1]->BoxCount, 4);
}

// A page of n boxes numbered by their x (box k at x = k cm).
TPrintHeaderPage NumberedBoxes(int n, float firstX = 1) {
  TPrintHeaderPage p;
  p.BoxCount = n;
  // NumberedBoxes(25, 100) gives x 100 to 124 and the texts "box 1" to "box 25", so a box can be
  // recognised after it has moved to another slot. n may be at most 30.
  for (int k = 0; k < n; ++k) {
    p.BoxX[static_cast<std::size_t>(k)] = firstX + static_cast<float>(k);
    p.Texts[static_cast<std::size_t>(k)].Lines[0] = "box " + std::to_string(k + 1);
  }
  return p;
}

TEST_F(HeaderBoxFiles, LoadingFillsThePagesOfTheFileAndKeepsTheOthers) {
  const std::string file = dir.str() + "/three.hea";
  WriteRecords(file, {EncodeHeaderPage(NumberedBoxes(1)), EncodeHeaderPage(NumberedBoxes(2)),
                      EncodeHeaderPage(NumberedBoxes(3))});
  HeaderBoxes.PrintPageCount = 5;
  for (int p = 1; p <= 5; ++p)
    HeaderBoxes.HeaderPages[static_cast<std::size_t>(p)] =
        std::make_unique<TPrintHeaderPage>(NumberedBoxes(7));
  // Loading must go back to page 1, whichever page was being edited.
  HeaderBoxes.CurrentHeaderPageNumber = 4;
  ASSERT_TRUE(LoadHeaderFileIntoPages(file));
  EXPECT_EQ(HeaderBoxes.HeaderPages[3]->BoxCount, 3);
  EXPECT_EQ(HeaderBoxes.HeaderPages[4]->BoxCount, 7) << "pages 4 and 5 keep their buffers";
  EXPECT_EQ(HeaderBoxes.HeaderPages[5]->BoxCount, 7);
  EXPECT_EQ(HeaderBoxes.CurrentHeaderPageNumber, 1);
  EXPECT_EQ(HeaderBoxes.CurrentHeaderPage.BoxCount, 1) << "page 1 as read";

  HeaderBoxes.PrintPageCount = 2;
  for (auto& p : HeaderBoxes.HeaderPages)
    p.reset();
  ASSERT_TRUE(LoadHeaderFileIntoPages(file));
  EXPECT_EQ(Filled(), 2) << "three records into two pages";
}

TEST_F(HeaderBoxFiles, AddingAppendsUpToThirtyBoxesPageByPage) {
  const std::string file = dir.str() + "/add.hea";
  // Page 1 has 10 boxes and the file brings 25, so only 20 fit. File box k lands in slot 10 + k,
  // and box 20 (x 119) takes the last one, index 29.
  WriteRecords(file, {EncodeHeaderPage(NumberedBoxes(25, 100)), EncodeHeaderPage(NumberedBoxes(2, 200))});
  HeaderBoxes.PrintPageCount = 2;
  HeaderBoxes.CurrentHeaderPage = NumberedBoxes(10);
  // Slot 13 is filled by box 3 of the file, whose reserved bytes are zero; the nines survive only
  // if adding leaves the reserved fields alone.
  HeaderBoxes.CurrentHeaderPage.Reserved1[12] = {9, 9, 9, 9};
  ASSERT_TRUE(AddHeaderFile(file));
  const TPrintHeaderPage& one = *HeaderBoxes.HeaderPages[1];
  EXPECT_EQ(one.BoxCount, 30);
  EXPECT_FLOAT_EQ(one.BoxX[9], 10) << "the page's own boxes first";
  EXPECT_FLOAT_EQ(one.BoxX[10], 100) << "then the first 20 boxes of the file page";
  EXPECT_FLOAT_EQ(one.BoxX[29], 119);
  EXPECT_EQ(one.Texts[29].Lines[0], "box 20");
  EXPECT_EQ(one.Reserved1[12][0], 9) << "the reserved fields are not copied";
  EXPECT_EQ(HeaderBoxes.HeaderPages[2]->BoxCount, 30) << "page 2 adds to the full page 1";
  EXPECT_EQ(HeaderBoxes.CurrentHeaderPage.BoxCount, 30);

  // Only the current page is set back; HeaderPages[1] still has 30 boxes. The 5 below (3 + 2)
  // shows that adding starts from the current page, and page 2 goes on from that result: 5 + 1 =
  // 6.
  HeaderBoxes.CurrentHeaderPage = NumberedBoxes(3);
  WriteRecords(file, {EncodeHeaderPage(NumberedBoxes(2, 50)), EncodeHeaderPage(NumberedBoxes(1, 60))});
  ASSERT_TRUE(AddHeaderFile(file));
  EXPECT_EQ(HeaderBoxes.HeaderPages[1]->BoxCount, 5);
  EXPECT_EQ(HeaderBoxes.HeaderPages[2]->BoxCount, 6);
  EXPECT_FLOAT_EQ(HeaderBoxes.HeaderPages[2]->BoxX[5], 60);

  const auto before = HeaderBoxes.CurrentHeaderPage.BoxCount;
  // A full, valid page followed by a single byte, which counts as a broken second record because
  // two pages are wanted.
  WriteRecords(file, {EncodeHeaderPage(NumberedBoxes(31 - 1)) + "x"});
  EXPECT_FALSE(AddHeaderFile(file));
  EXPECT_EQ(HeaderBoxes.CurrentHeaderPage.BoxCount, before) << "a short last record changes nothing";
}

TEST_F(HeaderBoxFiles, CopyingABoxTakesEveryField) {
  ASSERT_TRUE(DecodeHeaderPage(Fixture(), HeaderBoxes.CurrentHeaderPage));
  auto& p = HeaderBoxes.CurrentHeaderPage;
  // Set after decoding, which fills the page. Unlike adding a file, copying a box takes its
  // reserved bytes along.
  p.Reserved2[1] = {1, 2, 3, 4};
  // The target comes first and both numbers count from 1: box 2 (index 1) is copied to box 5
  // (index 4).
  CopyHeaderBox(5, 2);
  EXPECT_FLOAT_EQ(p.BoxX[4], 7.25f);
  EXPECT_FLOAT_EQ(p.BoxHeight[4], 0.03f);
  EXPECT_EQ(p.BoxDegree[4], 90);
  EXPECT_EQ(p.BoxBitmapFile[4], 1);
  EXPECT_EQ(p.Reserved2[4][3], 4);
  EXPECT_EQ(p.Texts[4].Lines[5], "logo.png");
  CopyHeaderBox(31, 1); // out of range: nothing
  CopyHeaderBox(1, 0);
  EXPECT_FLOAT_EQ(p.BoxX[0], 1.5f);
}

TEST_F(HeaderBoxFiles, ResetBoxTakesTheTextFont) {
  Settings.TextFont = {"Liberation Serif", 11, 1, 0x123456};
  // Fills the page first, so that the reset has a picture flag, a file name and a frame width of 3
  // to clear.
  ASSERT_TRUE(DecodeHeaderPage(Fixture(), HeaderBoxes.CurrentHeaderPage));
  ResetAllHeaderBoxes();
  const auto& p = HeaderBoxes.CurrentHeaderPage;
  EXPECT_EQ(p.BoxCount, 0);
  EXPECT_EQ(p.BoxPenWidth[0], 1);
  EXPECT_EQ(p.BoxFillColor[0], 0xFFFFFF);
  EXPECT_EQ(p.BoxBitmapFile[1], 0);
  EXPECT_TRUE(p.Texts[1].Lines[5].empty());
  EXPECT_EQ(p.Texts[0].FontName[3], "Liberation Serif");
  EXPECT_EQ(p.Texts[0].FontSize[3], 11);
  EXPECT_EQ(p.Texts[0].FontColor[3], 0x123456);
  // Settings is global and the fixture does not reset it, so the test font is replaced before the
  // next test runs.
  Settings.TextFont = {"Arial", 7, 0, 0};
}

TEST_F(HeaderBoxFiles, BoxesLinesPicturesAndTextsOnThePage) {
  auto printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(100, 10));
  platform::SetCurrentPrinter(printer);
  bool failed = true;
  // Reads the metrics of the current printer, so the printer must be set first. failed starts as
  // true, which makes the call clear it.
  GetPrinterPageMetrics(failed);
  ASSERT_FALSE(failed);
  const std::string logo = dir.str() + "/logo.png";
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  ASSERT_TRUE(red.save(QString::fromStdString(logo)));
  ResetAllHeaderBoxes();
  auto& p = HeaderBoxes.CurrentHeaderPage;
  p.BoxCount = 4;
  auto box = [&p](int n, float x, float y, float w, float h) {
    p.BoxX[n] = x, p.BoxY[n] = y, p.BoxWidth[n] = w, p.BoxHeight[n] = h;
  };
  box(0, 2, 3, 4, 2); // framed, filled white, a text
  p.BoxPenWidth[0] = 3;
  // Box colours keep red in the low byte, image pixels in the high one: 0x0000FF is read back
  // below as 0xff0000, and the blue 0xFF0000 of box 4 as 0x0000ff.
  p.BoxFrameColor[0] = 0x0000FF;
  p.Texts[0].Lines[0] = "Survey A";
  p.Texts[0].LineX[0] = p.Texts[0].LineY[0] = 0.5f;
  box(1, 10, 5, 0.03f, 4); // a line
  box(2, 12, 12, 3, 3);    // a transparent picture box without frame
  p.BoxTransparent[2] = 1;
  p.BoxPenWidth[2] = 0;
  p.BoxBitmapFile[2] = 1;
  p.Texts[2].Lines[5] = logo;
  box(3, 2, 20, 3, 3); // filled blue, no frame
  p.BoxPenWidth[3] = 0;
  p.BoxFillColor[3] = 0xFF0000;
  ASSERT_TRUE(printer->BeginDoc("boxes"));
  // Grey differs from the white fill and from each colour drawn, so a pixel that is still grey was
  // not painted.
  printer->Page().fill(qRgb(128, 128, 128));
  PrintHeaderBoxes();
  ASSERT_EQ(printer->Texts().size(), 1u) << "line 6 of a picture box is no text";
  EXPECT_EQ(printer->Texts()[0].Text, "Survey A");
  EXPECT_EQ(printer->Texts()[0].X, 98 - 10); // round(2.5 cm x 39.37) - offset
  ASSERT_TRUE(printer->EndDoc());
  const QImage& page = printer->Pages().front();
  // Turns centimetres into a pixel at 100 dots per inch, less the offset of 10: x 2 cm is
  // round(78.74) - 10 = 69.
  auto at = [&page](double xcm, double ycm) {
    return page.pixel(static_cast<int>(std::nearbyint(xcm * 100 / 2.54)) - 10,
                      static_cast<int>(std::nearbyint(ycm * 100 / 2.54)) - 10) &
           0xffffff;
  };
  EXPECT_EQ(at(2, 4), 0xff0000u) << "the red frame";
  EXPECT_EQ(at(4, 4), 0xffffffu) << "the white fill";
  // The line runs from x 10 cm to 10.03 cm: one pixel over its length.
  EXPECT_TRUE(at(10, 7) == 0 || at(10.03, 7) == 0) << "the line";
  EXPECT_EQ(at(11, 7), 0x808080u);
  EXPECT_EQ(at(13.5, 13.5), 0xff0000u) << "the picture";
  EXPECT_EQ(at(12.02, 13.5), 0x808080u) << "transparent outside the picture";
  EXPECT_EQ(at(2, 21), 0x0000ffu) << "filled without a frame";
  // The current printer is global; later tests must not find this one.
  platform::SetCurrentPrinter(nullptr);
}

} // namespace
