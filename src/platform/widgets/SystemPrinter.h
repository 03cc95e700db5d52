// The printer chosen in the printer set-up, as a print device: the pages go
// to the Qt printer (a print queue, or a PDF file where the user picked
// one), with the printable area and offsets the printer reports. The
// printer set-up and the print dialog go through the dialog facade
// ("PrinterSetup", "PrintDialog"), so tests answer them like any dialog.
#pragma once
#include "platform/PrintDevice.h"

#include <memory>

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

// Makes the system printer the current printer (the program entry).
void InstallSystemPrinter();
// The platform's printer set-up dialog for the current printer; true when
// the user confirmed it.
bool ShowPrinterSetupDialog();
// The platform's print dialog, its print-to-file option off; true when the
// user confirmed the print.
bool ShowPrintDialog();

} // namespace platform
