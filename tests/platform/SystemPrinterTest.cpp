// The printer list of the printer set-up and the print dialog: "PDF file"
// stands in it on every machine, its file name comes from the file dialog,
// and the pages then reach that file on the chosen paper (checked with the
// poppler tools, skipped where they are missing).
#include "platform/Dialogs.h"
#include "platform/widgets/SystemPrinter.h"

#include "support/TempDir.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::Dialogs;

std::string RunPoppler(const char* tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  p.waitForFinished(30000);
  return p.readAllStandardOutput().toStdString();
}


// The file dialog of a print to "PDF file" starts with the file the caller
// suggests; without one with the last file chosen.
TEST(SystemPrinter, ThePdfFileDialogStartsWithTheSuggestedFile) {
  testsupport::TempDir dir;
  Dialogs::Reset();
  platform::TSystemPrinter printer;
  const std::string suggested = dir.str() + "/LINE1.00T.pdf";
  std::string start;
  const auto answer = [&start](const std::string& chosen) {
    Dialogs::QueueModal("PdfFileDialog", [&start, chosen] {
      start = platform::PdfFileDialog().StartFile;
      platform::PdfFileDialog().FileName = chosen;
      return static_cast<int>(platform::mrOk);
    });
  };
  {
    platform::TPrinterChoiceDialog dialog(printer.Printer(), true, nullptr, suggested);
    dialog.PrinterBox->setCurrentIndex(dialog.PrinterBox->findText("PDF file"));
    answer(suggested);
    dialog.findChild<QPushButton*>("OkButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(start, suggested);
  EXPECT_EQ(printer.Printer().outputFileName().toStdString(), suggested);
  {
    platform::TPrinterChoiceDialog dialog(printer.Printer(), true);
    dialog.PrinterBox->setCurrentIndex(dialog.PrinterBox->findText("PDF file"));
    answer(dir.str() + "/other.pdf");
    dialog.findChild<QPushButton*>("OkButton")->click();
  }
  EXPECT_EQ(start, suggested) << "the last file chosen";
  EXPECT_EQ(printer.Printer().outputFileName().toStdString(), dir.str() + "/other.pdf");
}

TEST(SystemPrinter, PdfFileIsAChoiceOfBothDialogsAndItsPagesReachTheChosenFile) {
  testsupport::TempDir dir;
  Dialogs::Reset();
  platform::TSystemPrinter printer;
  EXPECT_EQ(platform::PrinterChoices().back(), "PDF file");

  for (const bool printing : {false, true}) {
    platform::TPrinterChoiceDialog dialog(printer.Printer(), printing);
    std::vector<std::string> items;
    for (int i = 0; i < dialog.PrinterBox->count(); ++i)
      items.push_back(dialog.PrinterBox->itemText(i).toStdString());
    EXPECT_EQ(items, platform::PrinterChoices()) << printing;
  }

  // The print dialog: "PDF file" on A3; a cancelled file dialog keeps the
  // dialog open and the printer as it was.
  platform::TPrinterChoiceDialog dialog(printer.Printer(), true);
  dialog.PrinterBox->setCurrentIndex(dialog.PrinterBox->findText("PDF file"));
  dialog.PaperBox->setCurrentIndex(dialog.PaperBox->findText("A3"));
  const QString before = printer.Printer().outputFileName();
  Dialogs::QueueModal("PdfFileDialog", [] { return static_cast<int>(platform::mrCancel); });
  dialog.findChild<QPushButton*>("OkButton")->click();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(printer.Printer().outputFileName(), before);

  const std::string chosen = dir.str() + "/line print";
  Dialogs::QueueModal("PdfFileDialog", [&] {
    platform::PdfFileDialog().FileName = chosen;
    return static_cast<int>(platform::mrOk);
  });
  dialog.findChild<QPushButton*>("OkButton")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(printer.Printer().outputFormat(), QPrinter::PdfFormat);
  const std::string file = chosen + ".pdf";
  EXPECT_EQ(printer.Printer().outputFileName().toStdString(), file);

  ASSERT_TRUE(printer.BeginDoc("line"));
  QImage& page = printer.Page();
  EXPECT_LT(page.width(), 4000) << "a PDF page is composed at a moderate resolution";
  QPainter(&page).fillRect(page.width() / 4, page.height() / 4, page.width() / 4, page.height() / 4, Qt::black);
  ASSERT_TRUE(printer.EndDoc()) << printer.Error();
  ASSERT_TRUE(std::filesystem::exists(file));
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
    GTEST_SKIP() << "poppler-utils are not installed";
  const std::string info = RunPoppler("pdfinfo", {QString::fromStdString(file)});
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("842 x 1191"), std::string::npos) << info; // A3 portrait
  RunPoppler("pdftoppm", {"-r", "20", "-png", "-singlefile", QString::fromStdString(file),
                   QString::fromStdString(dir.str() + "/page")});
  const QImage shown(QString::fromStdString(dir.str() + "/page.png"));
  ASSERT_FALSE(shown.isNull());
  // Dark inside the drawn quarter, white in the opposite one.
  EXPECT_LT(qGray(shown.pixel(shown.width() * 3 / 8, shown.height() * 3 / 8)), 64);
  EXPECT_GT(qGray(shown.pixel(shown.width() * 3 / 4, shown.height() * 3 / 4)), 200);
}

} // namespace
