// The printer chosen in the printer set-up, as a print device: the pages go
// to the Qt printer (a print queue, or a PDF file where the user picked
// one), with the printable area and offsets the printer reports. The
// printer set-up and the print dialog go through the dialog facade
// ("PrinterSetup", "PrintDialog"), so tests answer them like any dialog.
// Their printer list holds the system's print queues and, on every machine,
// "PDF file": Qt's PDF output on the chosen paper (A4 unless another is
// chosen), its file name asked with the standard file dialog when printing,
// which starts with the file the caller suggests (the project folder and the
// name of what is printed).
#pragma once
#include "platform/PrintDevice.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QPrinter;

namespace platform {

class TSystemPrinter : public TPrintDevice {
public:
  TSystemPrinter();
  ~TSystemPrinter() override;
  QPrinter& Printer() { return *printer_; }

protected:
  TPrinterCaps PortraitCaps() const override;
  bool StartOutput(const std::string& title) override;
  bool EmitPage(const QImage& page, const std::vector<TPageText>& texts, bool first) override;
  bool FinishOutput() override;
  void DiscardOutput() override;

private:
  std::unique_ptr<QPrinter> printer_;
  struct TJob;
  std::unique_ptr<TJob> job_;
};

inline constexpr const char* kPdfFilePrinter = "PDF file";

// The printer list: the system's print queues, then "PDF file".
std::vector<std::string> PrinterChoices();

// The file dialog of a print to "PDF file" ("PdfFileDialog" of the dialog
// facade): StartFile is the file it starts with (set by the print dialog when
// it is shown), FileName the name chosen.
struct TPdfFileDialogState {
  std::string StartFile;
  std::string FileName;
};
TPdfFileDialogState& PdfFileDialog();

// The printer set-up ("printer set-up") and the print dialog ("print"): the
// printer list "PrinterBox" and the paper "PaperBox" of the printer given;
// OK sets the printer to the choice, and for a print to "PDF file" asks the
// file name first (cancelling it cancels the dialog).
class TPrinterChoiceDialog : public QDialog {
public:
  // suggestedPdfFile: where the file dialog of a print to "PDF file" starts
  // (a folder ends with "/"); empty: the last file chosen, else the user's
  // documents folder.
  TPrinterChoiceDialog(QPrinter& printer, bool printing, QWidget* parent = nullptr,
                       std::string suggestedPdfFile = {});
  QComboBox* PrinterBox = nullptr;
  QComboBox* PaperBox = nullptr;

  void accept() override;

private:
  QPrinter& printer_;
  bool printing_;
  std::string suggestedPdfFile_;
};

// Makes the system printer the current printer (the program entry).
void InstallSystemPrinter();
// The printer set-up dialog for the current printer; true when the user
// confirmed it.
bool ShowPrinterSetupDialog();
// The print dialog; true when the user confirmed the print. A print to "PDF
// file" asks for the file starting with suggestedPdfFile (see above).
bool ShowPrintDialog(const std::string& suggestedPdfFile = {});

} // namespace platform
