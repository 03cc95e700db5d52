// JSF, KGS, PS3-Sonne and BITMAP through the import dialog's real widgets:
// each format shows its options with their captions, and Start with the file
// dialog answered imports the file and loads the profile.
#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"
#include "exchange/SonarBytes.h"
#include "windows/graphics/ComboBoxClicks.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportRun.h"
#include "exchange/KgsReader.h"
#include "exchange/Ps3Reader.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "windows/shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::Dialogs;
using namespace importtest;

namespace {

// One import case: the list entry to choose, the file to write, and the trace and sample counts
// expected in the header. CheckOptions runs before Start, so besides checking widgets it may also
// set options the import then uses.
struct TFormatCase {
  const char* Format;
  const char* File;
  Bytes Content;
  int Traces;
  int Samples;
  std::function<void(TDataImport&)> CheckOptions;
};

// The expected counts follow from the bytes built here. KGS: four traces of 8 data bytes at 2
// samples each, so 4 bytes a sample. PS3: 10 data bytes at 5 samples, so 2 bytes a sample.
std::vector<TFormatCase> Cases() {
  Bytes jsf = JsfMessage(2002, Bytes(8, 1));
  for (int t = 0; t < 2; ++t)
    Append(jsf, JsfTrace({{{114, 3}}, {{116, 20000}}}, Words16({1, 2, 3})));
  Bytes kgs;
  for (int t = 0; t < 4; ++t)
    Append(kgs, KgsTrace({{{114, 2}, {116, 250}, {118, kKgsFloatMark}}, {}}, Bytes(8, 0)));
  Bytes ps3;
  // Three traces are written with delays 75, 0 and 75, and two are expected in the profile.
  for (int delay : {75, 0, 75})
    Append(ps3, Ps3Trace({{{114, 5}, {116, 500}, {192, delay}}, {}}, Bytes(10, 0x01)));
  return {
      {"JSF", "LINE.JSF", jsf, 2, 3,
       [](TDataImport& f) {
         EXPECT_TRUE(f.CoordSecInDegree->isVisibleTo(&f));
         EXPECT_TRUE(f.TimeIncrementInPs->isVisibleTo(&f));
       }},
      {"KGS", "SHOT.KGS", kgs, 4, 2,
       [](TDataImport& f) {
         EXPECT_TRUE(f.TimeIncrementInPs->isVisibleTo(&f));
         EXPECT_TRUE(f.ReadStartTimeBoolean->isEnabled());
       }},
      // The trace of delay 0 is not imported: "ignore 0-delay traces" is on.
      {"PS3-Sonne", "PROFIL.PS3", ps3, 2, 5,
       [](TDataImport& f) {
         EXPECT_EQ(f.ReadMarkerEvent->text().toStdString(), "ignore 0-delay traces");
         EXPECT_EQ(f.ReadMarkerEvent->toolTip().toStdString(),
                   "if activated traces with a timedelay of 0 will not be imported");
         // Clicked only when off, so the box ends up ticked whatever state the dialog opened in;
         // the expected count of 2 depends on it.
         if (!f.ReadMarkerEvent->isChecked()) QTest::mouseClick(f.ReadMarkerEvent, Qt::LeftButton);
         EXPECT_TRUE(f.ReadMarkerEvent->isChecked());
         EXPECT_TRUE(f.ReadStartTimeBoolean->isEnabled());
         EXPECT_TRUE(f.CoordSecInDegree->isVisibleTo(&f));
       }},
      {"BITMAP", "SCAN.BMP", Bitmap24(4, 3, [](int c, int r) { return 0x010101u * (40 * c + r); }), 4, 3,
       [](TDataImport& f) {
         EXPECT_TRUE(f.TimeIncrementEdit->isEnabled());
         // Double click and selectAll mark the old text, so the typed keys replace it instead of
         // being added to it.
         QTest::mouseDClick(f.TimeIncrementEdit, Qt::LeftButton);
         f.TimeIncrementEdit->selectAll();
         QTest::keyClicks(f.TimeIncrementEdit, "0.25");
       }},
  };
}

TEST(SonarAndBitmapImportTest, OptionsAndStartImportTheFile) {
  for (const TFormatCase& c : Cases()) {
    SCOPED_TRACE(c.Format);
    // All formats run in one test, so the globals, the reader state and the project folder are
    // made anew for each; otherwise a count left by the format before could pass for this one.
    importdialogtest::ResetImportDialogGlobals();
    MainWindowState = TMainWindowGlobals{};
    Ps3Reader = TPs3ReaderState{};
    testsupport::TempDir dir;
    importdialogtest::MakeProject(dir, {"ROHDATA", "ORIGINAL"});
    Settings.ImportDirectory = dir.file("ORIGINAL");
    auto form = std::make_unique<TDataImport>();
    form->show();
    ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, c.Format));
    if (form->CheckExistingFilesButton->isChecked())
      QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
    c.CheckOptions(*form);

    const std::string file = dir.file(std::string("ORIGINAL/") + c.File);
    testsupport::WriteAllBytes(file, c.Content);
    // The answer has to be queued before the click, because Start opens the dialog within the
    // click. It puts the path where the import looks for the chosen files and returns OK as a user
    // would.
    Dialogs::QueueModal("OpenDialog1", [file] {
      ImportRunState.OpenDialog1.Files = {file};
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->StartConversion, Qt::LeftButton);
    // A failure here ends the loop, so later formats are not tried; the last dialog text tells the
    // reason.
    ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
    EXPECT_EQ(Header.DataFileNames[1], ProjectTree.ImportDataFileName);
    EXPECT_FALSE(ProjectTree.ImportDataFileName.empty());
    EXPECT_EQ(Header.TraceCount, c.Traces);
    EXPECT_EQ(Header.SamplesPerTrace, c.Samples);
    // Just the bitmap case typed a time increment, 0.25, so it alone can be compared.
    if (std::string(c.Format) == "BITMAP") EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.25f);
    // The dialog is destroyed before the dialog answers are cleared, and both before the next
    // format starts.
    form.reset();
    Dialogs::Reset();
  }
}

} // namespace
