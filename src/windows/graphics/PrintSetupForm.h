// The print setup that every printing window shows before it prints: the
// print settings of PrintSettings in its edit fields and check boxes, the
// fonts, the printer set-up, and the confirmation of the print
// (PrintSettings.PrintAccepted), which the calling window reads after the
// modal run. The check boxes without a global of their own (fast print,
// several files, header boxes, title from file name, current zoom, the
// layer-show group) keep their states between prints and are read directly
// by the print routines.
#pragma once
#include "windows/shell/WindowRegistry.h"

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TKorvexPrint : public TShellForm {
  Q_OBJECT
public:
  explicit TKorvexPrint(QWidget* parent = nullptr);

  // Edit fields into the print settings; a field that is no number shows the
  // conversion message, and it and the fields after it keep their values.
  // False when that happened.
  bool ReadPrintSetupControls();
  // Print settings into the controls (labels, enabling, visibility).
  void ShowPrintSetupControls();
  // The modal run of the dialog for a caller that then prints when
  // PrintSettings.PrintAccepted is set; printedName names what is printed
  // (a print to a PDF file starts with it in the project folder).
  void RunFor(int caller, const std::string& printedName = {});

  void FormActivate();
  void FormClose() override;
  void PrintButtonClick(QObject* sender);
  // The size of the whole print with the current settings, nothing printed.
  void GetTotalPrintSizeClick();
  // The print preview, modal, on the settings of the edit fields.
  void PreviewButtonClick();
  // The header file the open dialog chose for the print.
  std::string HeaderFileName;

  QGroupBox *PrintOptions1 = nullptr, *PrinterSize = nullptr, *FontSettings = nullptr,
            *PrintOptions2 = nullptr;
  QGroupBox *ControlPanel = nullptr, *LayerShowGroupBox = nullptr, *PrintSettingsGroup = nullptr;
  QCheckBox *AutomaticCenter = nullptr, *XScaleOutput = nullptr, *YScaleOutput = nullptr,
            *PageBlocking = nullptr;
  QCheckBox *PrintLandscape = nullptr, *PrintUseActualScroll = nullptr;
  QLabel *XLength = nullptr, *YLength = nullptr, *UpperBorder = nullptr, *LeftBorder = nullptr;
  QLabel *PageBlockingLabel = nullptr, *TotalPrintSizeXY = nullptr, *MaxScansPerPartitionLabel = nullptr;
  QLineEdit *XAxisEdit = nullptr, *YAxisEdit = nullptr, *UpperBorderEdit = nullptr, *LeftBorderEdit = nullptr;
  QLineEdit *PageBlockingEdit = nullptr, *MaxScansPerPartitionEdit = nullptr, *GeneralCommentEdit = nullptr;
  QPushButton *GetTotalPrintSize = nullptr, *TextFontButton = nullptr, *NumberFontButton = nullptr;
  QPushButton* SymbolFontButton = nullptr;
  QCheckBox *ControlFontsize = nullptr, *PrintComment = nullptr, *PrintFrame = nullptr, *FastPrint = nullptr;
  QCheckBox *PrintFileName = nullptr, *PrintGeneralComment = nullptr, *PrintSeveralFiles = nullptr;
  QCheckBox *PrintHeaderBoxes = nullptr, *UseFileNameForPrinterTitle = nullptr;
  QPushButton *HelpButton = nullptr, *PrintButton = nullptr, *CancelPrintButton = nullptr;
  QPushButton *PreviewButton = nullptr, *PrinterSetup = nullptr;
  QCheckBox *PrintLine = nullptr, *PrintLayerShow = nullptr;

protected:
  bool event(QEvent* event) override;

private:
  void BuildOptions1();
  void BuildPrinterSize();
  void BuildFonts();
  void BuildOptions2();
  void BuildControlPanel();
  void Connect();
  // Read, the flag := the box, show again: a field changes its meaning.
  void SwitchFlag(QCheckBox* box, bool& flag);
  void PageBlockingClick();
  void PrintUseActualScrollClick();
  void FontButtonClick(bool numberFont);
  // With "print header boxes": the header file of the print, read into the
  // page buffers; false when a chosen file was refused.
  bool LoadHeaderFile();
};
