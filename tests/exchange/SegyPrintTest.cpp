// A real SEG-Y file imported and printed to a PDF file, read back by the
// poppler tools: one A4 page, the file name, the general comment and axis
// numbers as text, and ink inside the data rectangle. Skipped without the
// sample folder or the tools.
#include "ImportFixture.h"

#include "graphics/Canvas.h"
#include "graphics/Palettes.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/HeaderGlobals.h"
#include "model/PrintSettings.h"
#include "platform/PrintDevice.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Runs a command-line tool and returns what it wrote to standard output. The wait is bounded at 30
// seconds, so a hanging tool cannot stall the test run. A tool that does not start yields an empty
// string, which then fails the caller's expectations on the text; pdftoppm is judged by its image
// file instead.
QString RunTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  p.waitForFinished(30000);
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

class SegyPrintTest : public importtest::ImportTest {};

TEST_F(SegyPrintTest, AnImportedSegyProfilePrintsToAnA4Pdf) {
  const std::string samples = testsupport::SamplesDirectory();
  if (samples.empty()) GTEST_SKIP() << "no sample folder ../shared/samples";
  const std::string folder = samples + "/segy/equinor+segyio/multiformats";
  if (!std::filesystem::exists(folder + "/Format1msb.sgy")) GTEST_SKIP() << "sample missing";
  for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      GTEST_SKIP() << tool << " is not installed (poppler-utils)";

  platform::Dialogs::Reset();
  Settings.ImportDirectory = folder;
  Settings.ImportFormatName = "SEGY";
  Header.TimeDimension = "ms";
  Header.SamplesPerTrace = 0;
  ConversionRun.Dialog.ReadFileHeader = true;
  ConversionRun.Dialog.IEEEBoolean = true;
  ImportSettings.SwapDataBytes = ImportSettings.SwapHeaderBytes = true;
  Choose({"Format1msb.sgy"});
  ASSERT_TRUE(Run(20)) << platform::Dialogs::LastText();
  std::string profile;
  // Takes the data file of the run and leaves out the message profile. The length test comes first
  // because size() - 4 would wrap around for a shorter name.
  for (const std::string& f : RawFiles())
    if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") profile = Raw(f);
  ASSERT_FALSE(profile.empty());

  // The profile shown in line 1 at full extent, in point mode.
  Settings.ProgramDataDirectory = dir.path().string();
  // The palettes and print settings are globals, so they are replaced by default objects here and
  // below; what an earlier test left in them cannot change the page.
  Palettes = TPaletteGlobals{};
  ResetStandardPalettes(false);
  SetActiveColorTablesFromSlot(3);
  Header.DataFileNames[1] = profile;
  Header.ParameterFileName = ParameterFileNameOf(profile);
  ReadFileHeaderRecord(1, 0, 0);
  ASSERT_FALSE(Header.HeaderReadFailed);
  Header.PlotMode = "Pointmode";
  ASSERT_GT(DisplayWindows.PlotXMax[1] - DisplayWindows.PlotXMin[1], 0);

  const std::string pdf = (dir.path() / "segy.pdf").string();
  platform::SetCurrentPrinter(std::make_shared<platform::TPdfPrinter>(pdf, 150));
  PrintSettings = TPrintSettings{};
  PrintSettings.PrintGeneralComment = true;
  PrintSetupState = TPrintSetupState{};
  PrintSetupState.GeneralComment = "segy survey print";
  PrintSetupState.FastPrint = true;
  TImage image;
  PrintProfile(image, false, "", false, false, 0, 600, "");
  // Takes the PDF printer out of the global before the file is examined, so that no later print
  // goes into this test's temporary folder.
  platform::SetCurrentPrinter(nullptr);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << platform::Dialogs::LastText();

  const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
  // The line end in the pattern matters: without it 10 or 12 pages would match too.
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
  // A4 is 210 x 297 mm, which at 72 points an inch is about 595.3 x 841.9. The width may carry
  // decimals, while the height has to be printed starting with 842.
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842"))) << info.toStdString();
  const QString text = RunTool("pdftotext", {QString::fromStdString(pdf), "-"});
  const std::string name = std::filesystem::path(profile).filename().string();
  EXPECT_TRUE(text.contains(QString::fromStdString(name))) << text.toStdString();
  EXPECT_TRUE(text.contains("segy survey print"));
  EXPECT_TRUE(text.contains(QRegularExpression("\\b\\d+\\b"))) << "axis numbers";

  // Ink inside the data rectangle: from the layout's centre, rendered at
  // 20 pixels a centimetre.
  const std::string base = (dir.path() / "page").string();
  // 50.8 dots an inch divided by 2.54 gives the 20 pixels a centimetre used below. With
  // -singlefile the name is the base plus .png, without a page number.
  RunTool("pdftoppm",
          {"-r", "50.8", "-png", "-singlefile", QString::fromStdString(pdf), QString::fromStdString(base)});
  const QImage page(QString::fromStdString(base + ".png"));
  ASSERT_FALSE(page.isNull());
  const int cx = page.width() / 2, cy = static_cast<int>((PrintSettings.PrintUpperBorder + 1.5 + 4) * 20);
  int inked = 0;
  for (int y = cy - 20; y < cy + 20; ++y)
    for (int x = cx - 40; x < cx + 40; ++x)
      inked += qGray(page.pixel(x, y)) < 250;
  // The window is 80 x 40 pixels, that is 4 x 2 cm or 3200 pixels; more than 800 of them must be
  // darker than grey 250.
  EXPECT_GT(inked, 80 * 40 / 4);
}

} // namespace
