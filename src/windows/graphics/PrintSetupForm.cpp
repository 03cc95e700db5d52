/*
 * Lets the user set up a print: sizes or scales, borders, page blocking, fonts and options, then
 * print, preview or cancel. RunFor fills the controls, runs the form modally and leaves the
 * outcome in PrintSettings.PrintAccepted for the caller. Values travel both ways between the edit
 * fields and the shared PrintSettings: ReadPrintSetupControls stores the fields,
 * ShowPrintSetupControls writes them back. Both choose between scale and length by the same two
 * flags, so the fields must be read before such a flag changes. A second set of options is tied
 * directly to PrintSetupState when the signals are connected.
 */
#include "windows/graphics/PrintSetupForm.h"

#include "analysis2d/DataAnalysisState.h"
#include "base/NumberText.h"
#include "graphics/WindowRoutines.h"
#include "datafile/ProjectTree.h"
#include "graphics/printing/HeaderBoxes.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/ProfilePrint.h"
#include "graphics/Canvas.h"
#include "platform/Rounding.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/SystemPrinter.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/graphics/PrintPreviewForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Shown from both sides of the conflict: when page blocking is switched on while the zoom option
// is checked, and when the zoom option is checked while page blocking is on.
constexpr const char* kNoZoomWithBlocking =
    "use current zoom not allowed for page blocking - please use manual scaling instead";
constexpr const char* kManualLabellingAdvice =
    "you should activate the manual axis labelling (option man.) within the plotoptions for page blocking";

// Creates the box and places it in one step. The group is its Qt parent and deletes it, so the
// members holding these pointers must not.
QCheckBox* Check(QGroupBox* group, QGridLayout* grid, int row, int column, const char* name,
                 const char* caption, const char* hint = nullptr) {
  auto* box = new QCheckBox(caption, group);
  box->setObjectName(name);
  if (hint) box->setToolTip(hint);
  grid->addWidget(box, row, column);
  return box;
}

// Labels go to column 0 and Edit puts its field in column 1, so a label and a field given the same
// row stand side by side.
QLabel* Label(QGroupBox* group, QGridLayout* grid, int row, const char* name, const char* caption,
              const char* hint = nullptr) {
  auto* label = new QLabel(caption, group);
  label->setObjectName(name);
  if (hint) label->setToolTip(hint);
  grid->addWidget(label, row, 0);
  return label;
}

QLineEdit* Edit(QGroupBox* group, QGridLayout* grid, int row, const char* name, const char* hint = nullptr) {
  auto* edit = new QLineEdit(group);
  edit->setObjectName(name);
  if (hint) edit->setToolTip(hint);
  grid->addWidget(edit, row, 1);
  return edit;
}

// Unlike Check, Label and Edit, this does not place the widget; the caller adds the button to its
// grid. Auto-default is off because Enter in an edit field of a dialog would otherwise press one
// of the buttons.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

// Hands the new layout back through grid, which the Check, Label and Edit calls then fill.
// Constructing the layout with the group as parent also installs it there, so no setLayout call is
// needed.
QGroupBox* Group(QWidget* parent, const char* name, const char* title, QGridLayout*& grid) {
  auto* g = new QGroupBox(title, parent);
  g->setObjectName(name);
  grid = new QGridLayout(g);
  return g;
}

// The one text form for the float fields, so sizes, scales and borders are all written alike.
std::string General(float x) { return platform::FormatGeneral(x, 7); }

// One float field; false (message shown) for a text that is no number.
bool ReadFloat(const QLineEdit* edit, float& value) {
  // The conversion error ends here as a message naming the rejected text. Callers only test the
  // result and need no message of their own.
  const std::string text = platform::EditText(edit);
  try {
    TextToSingle(text, value);
  } catch (const EConvertError&) {
    platform::ShowError("'" + text + "' is not a valid floating point value");
    return false;
  }
  return true;
}

// Integer counterpart of ReadFloat, with the same contract: false means that the user has already
// been told.
bool ReadInteger(const QLineEdit* edit, std::int32_t& value) {
  const std::string text = platform::EditText(edit);
  try {
    TextToInteger(text, value);
  } catch (const EConvertError&) {
    platform::ShowError("'" + text + "' is not a valid integer value");
    return false;
  }
  return true;
}

// Blocks the box's signals while its state is set from the settings, so showing a value is not
// taken for a change by the user. The blocker restores the previous signal state when the function
// returns.
void SetChecked(QCheckBox* box, bool on) {
  const QSignalBlocker quiet(box);
  box->setChecked(on);
}

} // namespace

// The Build methods must run before the grid is filled and before Connect, since both use the
// widget pointers they set. Two groups come from less obvious places: BuildFonts also makes
// PrintSettingsGroup, and BuildOptions2 also makes LayerShowGroupBox.
TKorvexPrint::TKorvexPrint(QWidget* parent) : TShellForm("KorvexPrint", "Korvexw - WinPrint", parent) {
  auto* grid = new QGridLayout(this);
  BuildOptions1();
  BuildPrinterSize();
  BuildFonts();
  BuildOptions2();
  BuildControlPanel();
  grid->addWidget(PrintOptions1, 0, 0);
  grid->addWidget(PrinterSize, 0, 1);
  grid->addWidget(PrintOptions2, 1, 0);
  grid->addWidget(FontSettings, 1, 1);
  grid->addWidget(LayerShowGroupBox, 2, 0);
  grid->addWidget(PrintSettingsGroup, 2, 1);
  grid->addWidget(ControlPanel, 3, 0, 1, 2);
  // The layer options start hidden and take no room in the layout while they are, so adjustSize
  // below fits the form without them.
  LayerShowGroupBox->hide();
  Connect();
  adjustSize();
}

void TKorvexPrint::BuildOptions1() {
  QGridLayout* g = nullptr;
  PrintOptions1 = Group(this, "PrintOptions1", "", g);
  AutomaticCenter = Check(PrintOptions1, g, 0, 0, "AutomaticCenter", "automatic center",
                          "the picutre is automatically centered if activated");
  XScaleOutput = Check(PrintOptions1, g, 1, 0, "XScaleOutput", "X-scale output",
                       "the given scale is used for determining the x-size of the output");
  YScaleOutput = Check(PrintOptions1, g, 2, 0, "YScaleOutput", "Y-scale output",
                       "the given scale is used for determining the y-size of the output");
  PageBlocking = Check(PrintOptions1, g, 3, 0, "PageBlocking", "page blocking",
                       "only one block  of the given profile length/page  is printed on one page");
  PrintLandscape =
      Check(PrintOptions1, g, 4, 0, "PrintLandscape", "Landscape", "the output is turned by 90 degree");
  PrintUseActualScroll = Check(PrintOptions1, g, 5, 0, "PrintUseActualScroll", "use current zoom");
  // Enabled by the 2D window while it prints.
  PrintUseActualScroll->setEnabled(false);
}

void TKorvexPrint::BuildPrinterSize() {
  QGridLayout* g = nullptr;
  PrinterSize = Group(this, "PrinterSize", "", g);
  XLength = Label(PrinterSize, g, 0, "XLength", "x-axis length[cm]:",
                  "enter the length of the output or in case of page blocking of the blocksize");
  XAxisEdit = Edit(PrinterSize, g, 0, "XAxisEdit");
  YLength = Label(PrinterSize, g, 1, "YLength", "y-axis length[cm]:");
  YAxisEdit = Edit(PrinterSize, g, 1, "YAxisEdit");
  UpperBorder = Label(PrinterSize, g, 2, "UpperBorder", "upper border[cm]:");
  UpperBorderEdit = Edit(PrinterSize, g, 2, "UpperBorderEdit");
  LeftBorder = Label(PrinterSize, g, 3, "LeftBorder", "left border[cm]: ");
  LeftBorderEdit = Edit(PrinterSize, g, 3, "LeftBorderEdit");
  // ShowPrintSetupControls enables this label and its field only while page blocking is on.
  PageBlockingLabel =
      Label(PrinterSize, g, 4, "PageBlockingLabel",
            "profile length / page:", "enter the length of the profile part bo be printed on one page");
  PageBlockingEdit = Edit(PrinterSize, g, 4, "PageBlockingEdit");
  GetTotalPrintSize = Button(PrinterSize, "GetTotalPrintSize", "get total print size");
  g->addWidget(GetTotalPrintSize, 5, 0);
  TotalPrintSizeXY = new QLabel("cm", PrinterSize);
  TotalPrintSizeXY->setObjectName("TotalPrintSizeXY");
  g->addWidget(TotalPrintSizeXY, 5, 1);
}

void TKorvexPrint::BuildFonts() {
  QGridLayout* g = nullptr;
  FontSettings = Group(this, "FontSettings", "", g);
  TextFontButton = Button(FontSettings, "TextFontButton", "Text Font");
  NumberFontButton = Button(FontSettings, "NumberFontButton", "Number Font");
  SymbolFontButton = Button(FontSettings, "SymbolFontButton", "Symbol Font");
  g->addWidget(TextFontButton, 0, 0);
  g->addWidget(NumberFontButton, 1, 0);
  g->addWidget(SymbolFontButton, 2, 0);
  ControlFontsize = Check(FontSettings, g, 3, 0, "ControlFontsize", "control fontsize",
                          "automatic control of the fontsize for printing data within the windows mode of "
                          "the 3D-datainterpretation");
  QGridLayout* s = nullptr;
  // The member is PrintSettingsGroup although the object name is "PrintSettings": a member of that
  // name would hide the global settings in the methods of this class.
  PrintSettingsGroup = Group(this, "PrintSettings", "", s);
  MaxScansPerPartitionLabel = Label(PrintSettingsGroup, s, 0, "MaxScansPerPartitionLabel", "partitionscans");
  MaxScansPerPartitionEdit = Edit(PrintSettingsGroup, s, 0, "MaxScansPerPartitionEdit",
                                  "enter the max. number of traces contained within one single print bitmap");
}

void TKorvexPrint::BuildOptions2() {
  QGridLayout* g = nullptr;
  PrintOptions2 = Group(this, "PrintOptions2", "", g);
  PrintComment = Check(PrintOptions2, g, 0, 0, "PrintComment", "print file comment",
                       "the comment stored within the fileheader is printed");
  PrintFrame = Check(PrintOptions2, g, 1, 0, "PrintFrame", "print frame", "a frame is printed");
  FastPrint = Check(
      PrintOptions2, g, 2, 0, "FastPrint", "fast print",
      "if activated a fast algorithm is used for printing the data - it might happen that the plot fails");
  PrintFileName = Check(PrintOptions2, g, 3, 0, "PrintFileName", "print filename",
                        "the filename is printed at the upper left corner");
  PrintGeneralComment = Check(PrintOptions2, g, 4, 0, "PrintGeneralComment", "print general comment",
                              "a general comment is printed");
  GeneralCommentEdit = new QLineEdit("general comment", PrintOptions2);
  GeneralCommentEdit->setObjectName("GeneralCommentEdit");
  g->addWidget(GeneralCommentEdit, 5, 0);
  PrintSeveralFiles =
      Check(PrintOptions2, g, 6, 0, "PrintSeveralFiles", "print several files",
            "if activated several files with the same printer attributes and printer lengths are printed");
  PrintHeaderBoxes = Check(PrintOptions2, g, 7, 0, "PrintHeaderBoxes", "print header boxes");
  UseFileNameForPrinterTitle =
      Check(PrintOptions2, g, 8, 0, "UseFileNameForPrinterTitle", "filename for title");

  QGridLayout* l = nullptr;
  // A group of its own, so that both layer options can be shown or hidden together.
  LayerShowGroupBox = Group(this, "LayerShowGroupBox", "", l);
  PrintLine = Check(LayerShowGroupBox, l, 0, 0, "PrintLine", "print profile",
                    "if activated the profile together with the picked layers is printed");
  PrintLayerShow = Check(LayerShowGroupBox, l, 1, 0, "PrintLayerShow", "print interpretation",
                         "if activated the interpretation with the picked layers is printed");
}

void TKorvexPrint::BuildControlPanel() {
  QGridLayout* g = nullptr;
  ControlPanel = Group(this, "ControlPanel", "", g);
  HelpButton = Button(ControlPanel, "HelpButton", "Help");
  PrintButton = Button(ControlPanel, "PrintButton", "PRINT");
  CancelPrintButton = Button(ControlPanel, "CancelPrintButton", "CANCEL");
  PreviewButton = Button(ControlPanel, "PreviewButton", "Preview");
  PrinterSetup = Button(ControlPanel, "PrinterSetup", "PrinterSetup");
  int column = 0;
  for (QPushButton* b : {HelpButton, PrintButton, CancelPrintButton, PreviewButton, PrinterSetup})
    g->addWidget(b, 0, column++);
}

// Two kinds of wiring. Boxes that belong to PrintSettings get click handlers here, and
// ShowPrintSetupControls refreshes them. The mirrored controls are bound to PrintSetupState and
// are not touched by that refresh.
void TKorvexPrint::Connect() {
  // The handlers below capture s by reference. That stays valid after Connect returns because s is
  // itself a reference to the global PrintSettings, not a local object.
  auto& s = PrintSettings;
  connect(GetTotalPrintSize, &QPushButton::clicked, this, [this] { GetTotalPrintSizeClick(); });
  // Uses clicked rather than toggled, so the handlers run for user clicks and not when code calls
  // setChecked.
  auto onClick = [this](QCheckBox* box, auto handler) { connect(box, &QCheckBox::clicked, this, handler); };
  onClick(AutomaticCenter, [this, &s] { SwitchFlag(AutomaticCenter, s.PrintAutomaticCenter); });
  onClick(XScaleOutput, [this, &s] { SwitchFlag(XScaleOutput, s.PrintXScaleOutput); });
  onClick(YScaleOutput, [this, &s] { SwitchFlag(YScaleOutput, s.PrintYScaleOutput); });
  onClick(PrintComment, [this, &s] { SwitchFlag(PrintComment, s.PrintComment); });
  onClick(PrintGeneralComment, [this, &s] { SwitchFlag(PrintGeneralComment, s.PrintGeneralComment); });
  // Frame, file name and landscape change no other control, so their flags are stored without
  // reading and showing the whole form as SwitchFlag does.
  onClick(PrintFrame, [this, &s] { s.PrintFrame = PrintFrame->isChecked(); });
  onClick(PrintFileName, [this, &s] { s.PrintFileName = PrintFileName->isChecked(); });
  onClick(PrintLandscape, [this, &s] { s.PrintLandscape = PrintLandscape->isChecked(); });
  onClick(PageBlocking, [this] { PageBlockingClick(); });
  onClick(PrintUseActualScroll, [this] { PrintUseActualScrollClick(); });
  auto& m = PrintSetupState;
  platform::MirrorCheck(FastPrint, m.FastPrint);
  platform::MirrorCheck(PrintSeveralFiles, m.PrintSeveralFiles);
  platform::MirrorCheck(ControlFontsize, m.ControlFontsize);
  platform::MirrorCheck(PrintHeaderBoxes, m.PrintHeaderBoxes);
  platform::MirrorCheck(UseFileNameForPrinterTitle, m.UseFileNameForPrinterTitle);
  platform::MirrorCheck(PrintUseActualScroll, m.PrintUseActualScroll);
  platform::MirrorCheck(PrintLine, m.PrintLine);
  platform::MirrorCheck(PrintLayerShow, m.PrintLayerShow);
  platform::MirrorEdit(GeneralCommentEdit, m.GeneralComment);
  connect(TextFontButton, &QPushButton::clicked, this, [this] { FontButtonClick(false); });
  connect(NumberFontButton, &QPushButton::clicked, this, [this] { FontButtonClick(true); });
  // The symbol font goes straight to the dialog; the text and number fonts go through
  // FontButtonClick, which also recomputes the axis margins.
  connect(SymbolFontButton, &QPushButton::clicked, this,
          [this] { platform::RunFontDialog(this, Settings.SymbolFont); });
  connect(PrinterSetup, &QPushButton::clicked, this, [] { platform::ShowPrinterSetupDialog(); });
  connect(HelpButton, &QPushButton::clicked, this,
          [] { platform::OpenHelpPage(Settings.ProgramDirectory, StartupState.HelpFileName, 2500); });
  connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(PrintButton); });
  connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewButtonClick(); });
  connect(CancelPrintButton, &QPushButton::clicked, this, [this] {
    PrintSettings.PrintAccepted = false;
    close();
  });
}

// Reads the fields in a fixed order and stops at the first one that fails, so at most one message
// appears. Fields before it are already stored. With "abc" as upper border, both axis values are
// taken over, while left border, block length and partition scans keep their old values.
bool TKorvexPrint::ReadPrintSetupControls() {
  auto& s = PrintSettings;
  // The conditional yields the setting itself, not a copy, so ReadFloat writes straight into the
  // scale or the length, whichever the field currently shows.
  return ReadFloat(XAxisEdit, s.PrintXScaleOutput ? s.PrintXScale : s.PrintXAxisLength) &&
         ReadFloat(YAxisEdit, s.PrintYScaleOutput ? s.PrintYScale : s.PrintYAxisLength) &&
         ReadFloat(UpperBorderEdit, s.PrintUpperBorder) && ReadFloat(LeftBorderEdit, s.PrintLeftBorder) &&
         ReadFloat(PageBlockingEdit, s.PageBlockLength) &&
         ReadInteger(MaxScansPerPartitionEdit, s.MaxScansPerPartition);
}

// Writes PrintSettings into the controls and derives labels and enabled states from the flags. The
// scale or length choice here must match ReadPrintSetupControls, or a value would be stored under
// the wrong meaning.
void TKorvexPrint::ShowPrintSetupControls() {
  const auto& s = PrintSettings;
  PrintSeveralFiles->setVisible(!Settings.CompactLayout);
  PrintComment->setVisible(!Settings.CompactLayout);
  XLength->setText(s.PrintXScaleOutput ? "x-scale[relation-1:?]" : "x-axis length[cm]");
  platform::SetEditText(XAxisEdit, General(s.PrintXScaleOutput ? s.PrintXScale : s.PrintXAxisLength));
  YLength->setText(s.PrintYScaleOutput ? "y-scale[relation-1:?]" : "y-axis length[cm]");
  platform::SetEditText(YAxisEdit, General(s.PrintYScaleOutput ? s.PrintYScale : s.PrintYAxisLength));
  platform::SetEditText(UpperBorderEdit, General(s.PrintUpperBorder));
  platform::SetEditText(LeftBorderEdit, General(s.PrintLeftBorder));
  platform::SetEditText(PageBlockingEdit, General(s.PageBlockLength));
  platform::SetEditText(MaxScansPerPartitionEdit, std::to_string(s.MaxScansPerPartition));
  SetChecked(PrintComment, s.PrintComment);
  SetChecked(PrintGeneralComment, s.PrintGeneralComment);
  SetChecked(PrintFrame, s.PrintFrame);
  SetChecked(PrintFileName, s.PrintFileName);
  SetChecked(PrintLandscape, s.PrintLandscape);
  SetChecked(XScaleOutput, s.PrintXScaleOutput);
  SetChecked(YScaleOutput, s.PrintYScaleOutput);
  SetChecked(PageBlocking, s.PageBlocking);
  SetChecked(AutomaticCenter, s.PrintAutomaticCenter);
  // Automatic centering makes the borders meaningless as input, so fields and labels are disabled
  // together. The list type is spelled out because edits and labels have no common type that a
  // plain brace list could deduce.
  for (QWidget* w : std::initializer_list<QWidget*>{UpperBorderEdit, LeftBorderEdit, UpperBorder, LeftBorder})
    w->setEnabled(!s.PrintAutomaticCenter);
  PageBlockingEdit->setEnabled(s.PageBlocking);
  PageBlockingLabel->setEnabled(s.PageBlocking);
}

// The order matters. The fields are read under the old flag, then the flag takes the box's new
// state, then the form is shown again. Example: X-scale output is off and the field holds 20.
// Clicking stores 20 as PrintXAxisLength, sets the flag and shows PrintXScale; clicking again
// brings back 20. With the flag set first, 20 would be stored as a scale.
void TKorvexPrint::SwitchFlag(QCheckBox* box, bool& flag) {
  ReadPrintSetupControls();
  flag = box->isChecked();
  ShowPrintSetupControls();
}

// Stores the flag first; the checks that follow matter only when blocking was just switched on.
// Blocking wins over the current zoom, which is unchecked with a message.
void TKorvexPrint::PageBlockingClick() {
  SwitchFlag(PageBlocking, PrintSettings.PageBlocking);
  if (!PrintSettings.PageBlocking) return;
  if (PrintUseActualScroll->isChecked()) {
    PrintUseActualScroll->setChecked(false);
    platform::ShowInformation(kNoZoomWithBlocking);
  }
  // A plot options window that does not exist counts as no manual labelling, so the advice is
  // given then too.
  const bool manual = Windows.PlotOptions && Windows.PlotOptions->ManualAxisIncrements->isChecked();
  if (manual) return;
  if (platform::MessageDlg(kManualLabellingAdvice, platform::TMsgDlgType::Information, platform::mbYesNo) ==
          platform::mrYes &&
      Windows.PlotOptions)
    Windows.PlotOptions->ShowFor(TPlotOptionsSender::DataAnalysis);
}

// The reverse check of PageBlockingClick: with blocking on, a freshly checked zoom option is taken
// back at once. Unchecking it, or checking it without blocking, passes without a message.
void TKorvexPrint::PrintUseActualScrollClick() {
  if (!PrintSettings.PageBlocking || !PrintUseActualScroll->isChecked()) return;
  PrintUseActualScroll->setChecked(false);
  platform::ShowInformation(kNoZoomWithBlocking);
}

// The axis margins depend on the size of the labels, so they are computed again after the dialog.
// This happens after a cancelled dialog as well, since its result is not looked at.
void TKorvexPrint::FontButtonClick(bool numberFont) {
  platform::RunFontDialog(this, numberFont ? Settings.NumberFont : Settings.TextFont);
  ComputeAxisMargins(*DataAnalysisBox(1).Image, PlotSettings.AxisLabelWidth, PlotSettings.AxisLabelHeight);
}

// False means only that reading the chosen file failed. Cancelling the dialog returns true, so
// PrintButtonClick goes on to the print dialog without a newly read header file.
bool TKorvexPrint::LoadHeaderFile() {
  // Cleared first so that a name from an earlier choice cannot be read again after a cancel.
  HeaderFileName.clear();
  const int chosen = platform::Dialogs::RunModal("OpenHeaderFileDialog", [this] {
    QFileDialog dialog(this, QString(),
                       platform::PathToQString(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA")));
    dialog.setNameFilters(platform::FileDialogNameFilters("header-files(*.hea)|*.hea"));
    dialog.setDefaultSuffix("HEA");
    dialog.setFileMode(QFileDialog::ExistingFile);
    // An accepted dialog with an empty selection is treated as a cancel, which keeps the front()
    // call below valid.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    HeaderFileName = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  if (chosen != platform::mrOk || HeaderFileName.empty()) return true;
  return ReadHeaderFileForPrint(HeaderFileName);
}

// Finds the total size by running the print routine on a scratch image and reading what it leaves
// in PrintLayout. Stops before that if a field cannot be read.
void TKorvexPrint::GetTotalPrintSizeClick() {
  if (!ReadPrintSetupControls()) return;
  TImage scratch;
  // Reset before the run, so the page count tested below can only come from this run and not from
  // an earlier print.
  PrintLayout = {};
  PrintProfile(scratch, Settings.DataAnalysis.ShowColorBars, "", false, true, 0, 0, "");
  // A size refused with its message (no page counted) leaves the size shown.
  if (PrintLayout.PrintPageCount < 1) return;
  // Whole centimetres are enough for this display: a total of 29.7 by 21.0 cm reads "30*21 cm".
  const auto round = [](float cm) { return QString::number(static_cast<long long>(platform::Round(cm))); };
  TotalPrintSizeXY->setText(round(PrintLayout.PrintTotalWidth) + "*" + round(PrintLayout.PrintTotalHeight) +
                            " cm");
}

// The fields are read first so that the preview works with what was just typed. The result is not
// tested: after a message about a bad field the preview still opens, with the settings as they
// then stand.
void TKorvexPrint::PreviewButtonClick() {
  ReadPrintSetupControls();
  TPrintPreviewForm preview(this, this);
  // Open measures the print and draws the first page, so it comes before the modal run. The
  // preview is a local object and is gone when this method returns.
  preview.Open();
  platform::Dialogs::RunModal("PrintPreviewForm", [&preview] { return preview.exec(); });
}

// The sender tells the form's own print button from another caller, such as the preview. Only the
// form's own button asks for a header file and sets PrintWithHeaderBoxes; for another sender both
// steps are skipped and that setting stays as it is.
void TKorvexPrint::PrintButtonClick(QObject* sender) {
  // The conditions are tested from left to right, so the file dialog opens only for a checked and
  // enabled box. If the header file cannot be read, the method returns with the form still open
  // and no print accepted by this click.
  if (sender == PrintButton && PrintHeaderBoxes->isChecked() && PrintHeaderBoxes->isEnabled() &&
      !LoadHeaderFile())
    return;
  if (sender == PrintButton) PrintSettings.PrintWithHeaderBoxes = PrintHeaderBoxes->isChecked();
  // Cancelling the print dialog also closes the form, with PrintAccepted false.
  PrintSettings.PrintAccepted = platform::ShowPrintDialog(PdfFileSuggestion(PrintSetupState.PrintedName));
  close();
}

// The entry point for windows that want to print. It returns once the form is closed; the caller
// then finds the decision in PrintSettings.PrintAccepted.
void TKorvexPrint::RunFor(int caller, const std::string& printedName) {
  PrintSetupState.PrintCaller = caller;
  PrintSetupState.PrintedName = printedName;
  // Cleared before the form runs, so closing it without pressing PRINT counts as a refusal and an
  // acceptance from an earlier print cannot linger.
  PrintSettings.PrintAccepted = false;
  ShowPrintSetupControls();
  platform::Dialogs::RunModal("KorvexPrint", [this] { return exec(); });
}

// Runs on activation, so settings changed in another window show up on return. It also overwrites
// the edit fields, so typed text survives only if it was read into PrintSettings before.
void TKorvexPrint::FormActivate() {
  ShowPrintSetupControls();
  platform::FillBackground(ControlPanel, QColor(0, 255, 255));
  platform::FillBackground(PrinterSize, QColor(192, 220, 192));
  platform::FillBackground(PrintOptions1, QColor(215, 228, 242));
}

// Takes over the last typed values. The result is ignored, so an unreadable field brings its
// message but does not hold up the close.
void TKorvexPrint::FormClose() { ReadPrintSetupControls(); }

// Activation is handled first, then the event goes on to the base class in every case, which also
// decides the return value.
bool TKorvexPrint::event(QEvent* e) {
  if (platform::BecameActive(e, this)) FormActivate();
  return TShellForm::event(e);
}
