// The 2D window's smaller commands: keys, the file buttons with "open by the
// last way", the line swap, clipboard copies, the View and Global menus, the
// palette box's neighbour the plot-scale edit, and the split and zoom
// buttons of the tool bar.
#include "analysis2d/PickCommands.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/ProcessingFlowForm.h"
#include "windows/geometry/FileHeaderForm.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/SlotLoading.h"
#include "analysis2d/ViewCommands.h"
#include "analysis2d/WindowCommands.h"
#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportRun.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/WindowRoutines.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/OwnedModalRun.h"
#include "procdialogs/CompactPanel.h"
#include "windows/exchange/DataExportForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"
#include "windows/shell/GlobalSettingsForm.h"

#include <QAction>
#include <QSpinBox>
#include <QBoxLayout>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolButton>

#include <array>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;
using S = TDataAnalysisSender;

// The filters of "load" in the compact layout, in the order of their index.
constexpr const char* kInstrumentFileFilter =
    "SEGY(*.sgy;*.seg)|*.sgy;*.seg|SEG2(*.sg2)|*.sg2;*.dat;*.rad;*.seg2|Ramac(*.rd3;*.rd7)|*.rd3;*.rd7|"
    "Radan(*.dzt)|*.dzt|PulseEkko(*.dt1)|*.dt1|Utsi(*.hdr)|*.hdr|IDS(*.dt)|*.dt|"
    "IMPULSERADAR(*.iprb)|*.iprb|GEOSCAN32(*.gpr)|*.gpr*|Korvexw(*.??t)|*.??t";
// One-based position of the last entry in kInstrumentFileFilter. Filters 1 to 9 go through the
// import with a preset, while this one opens the file directly, so a new entry in the filter
// string means adjusting this number and both tables below.
constexpr std::int32_t kKorvexFilter = 10;

// The filter index each instrument format name preselects.
std::int32_t FilterOfFormatName(const std::string& name) {
  // The order must match the entries of kInstrumentFileFilter, because the position in this table
  // is turned into the dialog's filter index.
  static const std::array<const char*, 10> kNames = {"SEGY", "SEG2", "MALA RD3",     "RADAN",     "PULSEEKKO",
                                                     "UTSI", "IDS",  "IMPULSERADAR", "GEOSCAN32", "KORVEXW"};
  // The comparison is exact, and the result is one-based: "RADAN" stands at index 3 and gives
  // filter 4.
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<std::int32_t>(i) + 1;
  // 0 stands for "no preselection"; the caller then leaves its stored filter index as it is.
  return 0;
}

// Import format code and the format name kept afterwards, by filter 1..9.
struct TInstrumentFilter {
  // Handed to MainWindowState.SelectedImportFormatCode just before the import starts.
  std::int32_t FormatCode;
  const char* FormatName;
};
// Indexed by filter minus one: filter 4 reads entry 3, which is code 1 and "RADAN". The tenth
// filter has no entry here and must not be looked up.
constexpr std::array<TInstrumentFilter, 9> kInstrumentFilters = {{{20, "SEGY"},
                                                                  {21, "SEG2"},
                                                                  {8, "MALA RD3"},
                                                                  {1, "RADAN"},
                                                                  {5, "PULSEEKKO"},
                                                                  {14, "UTSI"},
                                                                  {19, "IDS"},
                                                                  {48, "IMPULSERADAR"},
                                                                  {10, "GEOSCAN32"}}};

// Tells .rd7 from .rd3 by the last character of the file name alone, so it only makes sense for
// files picked under filter 3. The empty test comes first because back() on an empty string is
// undefined.
bool EndsWithSeven(const std::string& file) { return !file.empty() && file.back() == '7'; }

// The import dialog's settings that each instrument filter presets.
void PresetImportControls(std::int32_t filter, const std::string& file) {
  auto& d = DataImportControls;
  switch (filter) {
  case 1:
    d.IEEEBoolean.Checked = true;
    d.ControlFormatBoolean.Checked = true;
    break;
  case 2:
    // The setting is kept in three places, the dialog's check box and two settings records, and
    // all three are cleared together so that they agree when the import starts.
    d.SwapBytesBoolean.Checked = false;
    ImportSettings.SwapDataBytes = false;
    Settings.ImportSwapBytes = false;
    break;
  case 3:
    // One filter covers both extensions, so the scaling depends on the file: "line.rd7" gets
    // 0.0001 and "line.rd3" gets 1. The else value matters, since it also undoes the factor left
    // by an earlier .rd7 load.
    Header.InputScaling = EndsWithSeven(file) ? 0.0001f : 1.0f;
    break;
  case 4:
    d.ReadMarkerEvent.Checked = true;
    break;
  case 7:
    d.SwapBytesBoolean.Checked = false;
    d.ReadCoordinates.Checked = false;
    break;
  // The remaining filters preset nothing, so their imports run with whatever the controls held
  // before.
  default:
    break;
  }
}

// Expects a filter from 1 to 9, as the table is read without a range check. Filter 3 is answered
// before the lookup because its name depends on the file picked.
std::string FormatNameAfterImport(std::int32_t filter, const std::string& file) {
  if (filter == 3) return EndsWithSeven(file) ? "MALA RD7" : "MALA RD3";
  return kInstrumentFilters[static_cast<std::size_t>(filter - 1)].FormatName;
}

// An empty DataFileNames[1] is how the code below recognises that no primary line is present, so
// every failure path of a load ends here. The other slots keep their names, and
// Header.InputScaling is left alone.
void ClearPrimaryLine() {
  Header.DataFileNames[1].clear();
  Header.ParameterFileName.clear();
  Header.TraceCount = 0;
  Header.SamplesPerTrace = 0;
}

// A load replaces every line shown: the earlier line and what was made of it
// leave the slots and the boxes, so that no box and no caption shows a line
// the window no longer works on (also when the load brings no line).
// The pictures are blanked as well: the window's activation shows box 1
// again, and it must not bring back the picture of a line it forgot.
void BlankPicture(TImage& image) {
  TCanvas& canvas = image.Canvas();
  // The canvas brush is shared with whatever draws on this image next, so it is put back after the
  // white fill.
  const TBrush saved = canvas.Brush;
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.FillRect({0, 0, image.Width(), image.Height()});
  canvas.Brush = saved;
  image.Repaint();
}

void ForgetShownLines() {
  // Slots and boxes are both counted from 1, and slot n belongs to box n.
  for (int n = 1; n <= kDataAnalysisBoxCount; ++n) {
    Header.DataFileNames[static_cast<std::size_t>(n)].clear();
    TDataAnalysisBox& box = DataAnalysisBox(n);
    box.ImageVisible = false;
    box.Info.Caption.clear();
    box.Info.Visible = false;
    BlankPicture(*box.Image);
    BlankPicture(*box.Work);
  }
  // The loop has already emptied the name in slot 1; this call also drops the parameter file name
  // and the trace and sample counts that went with it.
  ClearPrimaryLine();
  PlotSettings.ShowSecondLine = false;
}

} // namespace

// ---------------------------------------------------------------------------
// Menus and buttons of the commands.

void TDataAnalysis::BuildCommandMenus() {
  // Each new action goes directly in front of the given one, so a run of calls with the same
  // anchor appears in the menu in call order. The menu is the action's parent and deletes it.
  const auto insert = [this](QMenu* menu, QAction* before, const char* name, const char* caption) {
    auto* a = new QAction(caption, menu);
    a->setObjectName(name);
    menu->insertAction(before, a);
    return a;
  };
  EditFileHeader1 = insert(File1, printer1, "EditFileHeader1", "Edit File&Header");
  SecondToPrimary = insert(File1, printer1, "SecondToPrimary", "&ChangeSecondToPrimary");
  Image1ToClipBoard1 = insert(File1, printer1, "Image1ToClipBoard1", "Image&1ToClipboard");
  Image2ToClipboard = insert(File1, printer1, "Image2ToClipboard", "Image&2ToClipboard");
  ProjectFileHeaders1 = insert(File1, printer1, "ProjectFileHeaders1", "Edit se&veral FileHeaders");
  export1 = insert(File1, printer1, "export1", "e&xport");

  TraceHeaderDistancies1 = AddAction(View1, "TraceHeaderDistancies1", "&TraceHeaderDistancies");
  WiggleWindow1 = AddAction(View1, "WiggleWindow1", "&WiggleWindow");
  Borehole1 = AddAction(View1, "Borehole1", "&Borehole");
  interactivechoice1 = AddAction(View1, "interactivechoice1", "&interactive choice");
  ProcessingFlow1 = AddAction(View1, "ProcessingFlow1", "Processing&Flow");
  // These items carry an on/off state that their handlers read or set, such as
  // TraceHeaderDistancies1Click, which copies the check mark into the cursor state.
  for (QAction* a : {TraceHeaderDistancies1, WiggleWindow1, Borehole1, interactivechoice1})
    a->setCheckable(true);
  Cursor1 = View1->addMenu("cursor");
  Cursor1->menuAction()->setObjectName("Cursor1");
  Arrow1 = AddAction(Cursor1, "Arrow1", "Arrow");
  Blackarrow1 = AddAction(Cursor1, "Blackarrow1", "Black arrow");
  Cross11 = AddAction(Cursor1, "Cross11", "Cross1");
  LargeCross1 = AddAction(Cursor1, "LargeCross1", "LargeCross");
  // The four items are not in an action group, so Qt does not make them exclusive; CursorItemClick
  // clears and sets the marks by hand.
  for (QAction* a : {Arrow1, Blackarrow1, Cross11, LargeCross1})
    a->setCheckable(true);
  Arrow1->setChecked(true);

  Global1 = new QMenu("&Global", MainMenu);
  Global1->menuAction()->setObjectName("Global1");
  // Fonts1 has to exist by now, since it is the anchor that puts Global in front of it in the menu
  // bar.
  MainMenu->insertMenu(Fonts1->menuAction(), Global1);
  globalsettings1 = AddAction(Global1, "globalsettings1", "global settings");

  auto* row = Panel1->layout();
  const auto button = [this, row](const char* name, const char* caption, const char* hint, bool checkable) {
    auto* b = new QToolButton(Panel1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    // Inserts before the row's last item, which therefore stays at the end, and successive buttons
    // line up in call order. The cast relies on Panel1 having a box layout.
    static_cast<QBoxLayout*>(row)->insertWidget(row->count() - 1, b);
    return b;
  };
  SpeedButton4 = button("SpeedButton4", "2.->1.", "secondary file becomes primary file", false);
  SpeedButton15 = button("SpeedButton15", "2<->1", "exchange primary and secondary file", false);
  SpeedButton14 = button("SpeedButton14", "hdr", "edit file header of the actual line", false);
  FourSplit2 = button("FourSplit2", "4=", "activate horizontal and vertical split mode", true);
  FourSplit1 = button("FourSplit1", "4||", "activate vertical and horizontal split mode", true);
  HorizontalSplit->setToolTip("activate horizontal split mode");
  VerticalSplit->setToolTip("activate vertical split mode");
  OverlaySplit->setToolTip("deactivate split mode and activate overlay mode");
  NoSplit->setToolTip("deactivate split mode and seondary file");
  PlotscaleEdit = new QLineEdit(Panel1);
  PlotscaleEdit->setObjectName("PlotscaleEdit");
  PlotscaleEdit->setToolTip("enter multiplication factor for the color-amplitude assignment");
  PlotscaleEdit->setMaximumWidth(80);
  // Places the edit right after the palette box. The position is looked up after the buttons were
  // inserted, so it needs no correction for them.
  static_cast<QBoxLayout*>(row)->insertWidget(row->indexOf(static_cast<QWidget*>(PredefinedPalettes)) + 1,
                                              PlotscaleEdit);
}

// Fills the table that FormKeyDown searches from the top, where the first entry that fits the key
// and its modifiers decides. F6 has no action on purpose of the lookup: FormKeyDown reports it as
// unhandled and the key goes on its normal way.
void TDataAnalysis::BuildKeyBindings() {
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  KeyBindings = {
      {Qt::Key_F2, none, "F2 plot options", [] { Options1Click(); }},
      {Qt::Key_F3, none, "F3 single line", [] { ShowSingleLine(); }},
      {Qt::Key_C, Qt::AltModifier, "Alt+C pick code",
       [this] {
         if (PickPanelState.SpeedPickDown && PickCodeEdit) PickCodeEdit->setFocus();
       }},
      {Qt::Key_F4, none, "F4 pick code up", [this] { PickCodeEdit->setValue(PickCodeEdit->value() + 1); }},
      {Qt::Key_F5, none, "F5 pick code down", [this] { PickCodeEdit->setValue(PickCodeEdit->value() - 1); }},
      {Qt::Key_F6, none, "F6 copy to the clipboard", nullptr},
      {Qt::Key_F7, none, "F7 save zoom", [] { savezoomvalues1Click(); }},
      {Qt::Key_F8, none, "F8 restore zoom", [] { getzoomvalues1Click(); }},
      {Qt::Key_F11, none, "F11 next file", [this] { StepFileClick(true); }},
      {Qt::Key_F12, none, "F12 previous file", [this] { StepFileClick(false); }},
  };
}

// Must run after BuildCommandMenus, because connect takes the pointers as they are at this moment
// and many of these actions and buttons are created there.
void TDataAnalysis::ConnectCommands() {
  using C = TSecondToPrimarySender;
  // The three buttons share one handler and differ only in the sender value: None stands for
  // SpeedButton8 itself, and rohdata2 for SpeedButton25.
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(S::None); });
  connect(SpeedButton24, &QToolButton::clicked, this, [this] { SpeedButton8Click(S::SpeedButton24); });
  connect(SpeedButton25, &QToolButton::clicked, this, [this] { SpeedButton8Click(S::rohdata2); });
  connect(SpeedButton4, &QToolButton::clicked, this, [] { SecondToPrimaryClick(C::SpeedButton4); });
  connect(SpeedButton15, &QToolButton::clicked, this, [] { SecondToPrimaryClick(C::SpeedButton15); });
  connect(SecondToPrimary, &QAction::triggered, this, [] { SecondToPrimaryClick(C::ChangeSecondToPrimary); });
  connect(EditFileHeader1, &QAction::triggered, this, [this] { EditFileHeader1Click(); });
  connect(export1, &QAction::triggered, this, [this] {
    // The export reads other profiles' headers into the header globals;
    // closing it brings back the header of the window's own profile.
    auto* dialog = new TDataExportForm(this);
    dialog->OnClosed = [] { LoadFileHeaderOfSlot(1); };
    platform::RunOwnedModal("DataExportForm", dialog);
  });
  connect(ProcessingFlow1, &QAction::triggered, this, [this] { RunProcessingFlowViewer(this); });
  connect(SpeedButton14, &QToolButton::clicked, this, [this] { EditFileHeader1Click(); });
  connect(Image1ToClipBoard1, &QAction::triggered, this, [this] { Image1ToClipBoard1Click(); });
  connect(Image2ToClipboard, &QAction::triggered, this, [this] { Image2ToClipboardClick(); });
  connect(ShowAmplitudes, &QAction::triggered, this, [this] { ShowAmplitudesClick(); });
  connect(ShowColorBars, &QAction::triggered, this, [this] { ShowColorBarsClick(); });
  connect(TraceHeaderDistancies1, &QAction::triggered, this, [this] { TraceHeaderDistancies1Click(); });
  connect(globalsettings1, &QAction::triggered, this, [this] { globalsettings1Click(); });
  connect(content1, &QAction::triggered, this, [this] { content1Click(); });
  for (QAction* a : {Arrow1, Blackarrow1, Cross11, LargeCross1})
    connect(a, &QAction::triggered, this, [this, a] { CursorItemClick(a); });
  // textEdited fires for the user's typing but not for setText, so refreshing the edit from the
  // program does not run the command again.
  connect(PlotscaleEdit, &QLineEdit::textEdited, this, [this] { PlotscaleEditChange(); });
  connect(ManualZoom1, &QAction::triggered, this, [] { ManualZoom1Click(); });
  connect(SmoothZoom1, &QAction::triggered, this, [this] {
    ::SmoothZoom1Click();
    SyncControlsFromState();
  });
  // The split commands change shared state and not the buttons, so each click is followed by a
  // sync that brings the check marks of the whole group in line with the mode reached.
  const std::pair<QToolButton*, void (*)()> splits[] = {
      {VerticalSplit, ::VerticalSplitClick}, {HorizontalSplit, ::HorizontalSplitClick},
      {OverlaySplit, ::OverlaySplitClick},   {NoSplit, ::NoSplitClick},
      {FourSplit1, ::FourSplit1Click},       {FourSplit2, ::FourSplit2Click}};
  // The init capture click = click is needed because a structured binding cannot portably be
  // captured by its plain name before C++20.
  for (const auto& [b, click] : splits)
    connect(b, &QToolButton::clicked, this, [this, click = click] {
      click();
      SyncControlsFromState();
    });
  // Removes every earlier connection from this action to the window; otherwise one click on print
  // would run the former handler as well as printer1Click.
  disconnect(printer1, nullptr, this, nullptr);
  connect(printer1, &QAction::triggered, this, [this] { printer1Click(); });
}

// Gives the plot options window and the plot-scale zoom their way back into this window.
// RecreateAppPalette captures the window itself, so the hooks may only be called while it exists.
void TDataAnalysis::InstallPlotOptionsHooks() {
  TPlotOptionsCallerHooks& hooks = PlotOptionsCallerHooks(kPlotCallerDataAnalysis);
  hooks.RecreateAppPalette = [this] { CreateAppPalette(); };
  hooks.Reset = [] { Reset1Click(S::PlotOptions); };
  hooks.Replot = [] { SpeedButton6Click(); };
  // The scroll command is given the bar's present position, so calling this hook applies again
  // what the box's scroll bar already shows.
  hooks.VerticalScroll = [](int window) {
    ::VerScrollBarScroll(window, TScrollCode::Position, DataAnalysisBox(window).VerScrollBar.Position);
  };
  PlotScaleZoomServices.ShowPlotOptions = [] {
    if (!Windows.PlotOptions) return;
    // A plot options window that is already open is only brought to the front; ShowFor is kept for
    // opening it, so the open window is not set up afresh.
    if (Windows.PlotOptions->isVisible()) {
      Windows.PlotOptions->raise();
      return;
    }
    Windows.PlotOptions->ShowFor(TPlotOptionsSender::DataAnalysis);
  };
}

// ---------------------------------------------------------------------------
// Keys.

bool TDataAnalysis::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Keeps the three modifiers the bindings deal in. Others, such as Qt's keypad flag, would
  // otherwise spoil the exact comparison with the binding's modifiers.
  const Qt::KeyboardModifiers relevant =
      modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
  for (const TKeyBinding& b : KeyBindings) {
    if (b.Key != key) continue;
    // Modifiers count only where the binding names them.
    if (b.Modifiers != Qt::NoModifier && b.Modifiers != relevant) continue;
    // Shift and Ctrl are ignored for plain bindings, but Alt is not: Shift+F4 still raises the
    // pick code, while Alt+F4 finds no binding and is left to the system.
    if (b.Modifiers == Qt::NoModifier && (relevant & Qt::AltModifier)) continue;
    // A binding without an action ends the search as unhandled, so eventFilter still offers the
    // key to FormKeyPress.
    if (!b.Action) return false;
    b.Action();
    // The actions work largely on shared state, so the controls are brought up to date after each
    // one.
    SyncControlsFromState();
    return true;
  }
  return false;
}

// Offers a typed character to DataAnalysisKeyPress, which answers with a character as well:
// getting the same one back means it was not used and the focused control may have it, while a
// different one means it was consumed.
bool TDataAnalysis::FormKeyPress(QKeyEvent* event) {
  const QString text = event->text();
  char key = 0;
  if (event->key() == Qt::Key_Escape)
    key = kEscapeKey;
  else if (text.size() == 1 && text[0].unicode() < 128)
    key = static_cast<char>(text[0].unicode());
  // Function keys, arrows and characters outside ASCII end up as 0 and are not offered to the
  // command.
  if (key == 0) return false;
  const char passed = DataAnalysisKeyPress(key);
  // Escape cancels; it must not go on to the dialog below, which would take
  // it for closing the window (and, in the compact layout, the program).
  if (passed == key && key != kEscapeKey) return false;
  SyncControlsFromState();
  return true;
}

bool TDataAnalysis::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are handled here; the base class sees all other events but not these.
  if (event->type() != QEvent::KeyPress) return TLanguageMenuForm::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  // The window sees the keys of its own controls first; other windows
  // (the panels it shows modally, the plot options) keep theirs.
  if (!widget || widget->window() != this) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Bindings come before characters, so Alt+C reaches the pick code edit rather than being taken
  // as the letter c. Returning true stops the event before the control gets it.
  if (FormKeyDown(key->key(), key->modifiers())) return true;
  return FormKeyPress(key);
}

// ---------------------------------------------------------------------------
// Open by the last way.

void TDataAnalysis::SpeedButton8Click(TDataAnalysisSender sender) {
  // Decides by layout first and by sender second. The button captions held in the state serve as
  // the memory of how a line was last opened, so changing a caption's wording changes what the
  // button does.
  auto& c = DataAnalysisState.Controls;
  if (Settings.CompactLayout && (sender == S::None || sender == S::import1)) {
    // True means a file was picked, even if no line came of it. After a cancel the code goes on
    // with the tests below, as in the other layouts.
    if (OpenInstrumentFile()) return;
  }
  if (Settings.CrossholeLayout && (sender == S::None || sender == S::import1)) {
    LoadDataClick(S::rohdata14);
    import1->setText("load");
    // The folder of the loaded file becomes both the import and the project directory, but only if
    // a line really arrived, since an empty name would give no usable folder.
    if (!Settings.CrossholeFromModuleMenu && !Header.DataFileNames[1].empty()) {
      Settings.ImportDirectory = platform::ExtractFileDir(Header.DataFileNames[1]);
      Settings.ProjectDirectory = Settings.ImportDirectory;
    }
    if (DisplayWindows.DisplayedLineCount == 2 && PlotSettings.ShowSecondLine) ::OverlaySplitClick();
    SyncControlsFromState();
    return;
  }
  if (sender == S::SpeedButton24) {
    // "import" opens the import again; any other caption loads raw data into the primary line.
    if (c.SpeedButton24Caption == "import")
      import1Click(false);
    else
      LoadDataClick(S::rohdata1);
  } else if (sender == S::rohdata2) {
    const std::string& caption = c.SpeedButton25Caption;
    // "proc" and "procf" choose the processed data of the second line, and every other caption
    // falls back to its raw data.
    LoadDataClick(caption == "proc" ? S::procdata2 : caption == "procf" ? S::procdatafilter2 : S::rohdata2);
  } else if (sender == S::None) {
    // Unlike the two buttons above there is no fallback: a caption that is none of the three known
    // ones loads nothing.
    const std::string& caption = c.SpeedButton8Caption;
    if (caption == "proc") LoadDataClick(S::procdata1);
    if (caption == "procf") LoadDataClick(S::procdatafilter1);
    // "int.": the lines came from the plan view's line choice; it opens
    // again for the next choice.
    if (caption == "int.") {
      // setChecked does not emit triggered, so the handler has to be called by hand after the mark
      // is set.
      interactivechoice1->setChecked(true);
      interactivechoice1Click();
    }
  }
  SyncControlsFromState();
}

// The compact layout's "load": false when the dialog was cancelled (the
// caller then goes on as the other layouts do).
bool TDataAnalysis::OpenInstrumentFile() {
  auto& s = DataAnalysisState;
  const std::int32_t preselected = FilterOfFormatName(Settings.ImportFormatName);
  // The format of the last import wins over the stored index. With neither, the index is 0 and the
  // dialog call raises it to 1, the SEGY entry.
  if (preselected != 0) s.LoadFilterIndex = preselected;
  std::vector<std::string> files;
  if (!RunOpenFileDialog(Settings.ImportDirectory, kInstrumentFileFilter, false, files,
                         std::max<std::int32_t>(1, s.LoadFilterIndex)))
    return false;
  // The dialog leaves the filter the user ended on in the state, and it alone decides how the file
  // is read; the extension is not examined here. An index outside 1 to 10 counts as a cancel.
  const std::int32_t filter = s.OpenFileDialog1.FilterIndex;
  if (filter < 1 || filter > kKorvexFilter) return false;
  const std::string file = files.front();
  const std::string earlierLineName = ProjectNameInputs.ActualLineName;
  // Runs only once a file has been chosen, so cancelling the dialog leaves the present line on
  // screen. The line's name is saved before this, for the case that no new line comes.
  ForgetShownLines();
  ProjectNameInputs.ActualLineName = file;
  ComputeAxisMargins(*DataAnalysisBox(1).Image, PlotSettings.AxisLabelWidth, PlotSettings.AxisLabelHeight);
  // Set in advance and taken back by the branch that follows: ImportWithPreset clears it on
  // failure and OpenKorvexProfile clears it at once. Still being set afterwards means that an
  // instrument import delivered a line.
  s.LineFromInstrumentImport = true;
  s.ImportFromLoadButton = true;
  if (filter == kKorvexFilter)
    OpenKorvexProfile(file);
  else
    ImportWithPreset(filter, file);
  // No new line came: the name is the earlier one again.
  if (Header.DataFileNames[1].empty()) ProjectNameInputs.ActualLineName = earlierLineName;
  ProjectTree.GeneratedDataFileName = Header.DataFileNames[1];
  if (s.LineFromInstrumentImport) {
    // The reset and the trace distances are done on both sides of the panel: first so that it
    // opens over the new line, then again so that anything changed in it shows in the plot.
    Reset1Click(S::Reset1);
    LoadTraceDistancesOfPrimaryLine();
    CompactPanel.NewLineLoaded = true;
    ShowCompactPanelModal();
    Reset1Click(S::Reset1);
    LoadTraceDistancesOfPrimaryLine();
  }
  s.ImportFromLoadButton = false;
  // The index does not outlast this load; the next dialog is preselected from
  // Settings.ImportFormatName instead.
  s.LoadFilterIndex = 0;
  SyncControlsFromState();
  return true;
}

// Runs the ordinary import with the settings of one instrument filter, from 1 to 9. For filter 3
// and "line.rd7" that means format code 8, a scaling of 0.0001 and afterwards the name "MALA RD7".
void TDataAnalysis::ImportWithPreset(std::int32_t filter, const std::string& file) {
  MainWindowState.SelectedImportFormatCode =
      kInstrumentFilters[static_cast<std::size_t>(filter - 1)].FormatCode;
  PresetImportControls(filter, file);
  // What the import produces becomes the primary line; an old one must not
  // survive a failed import.
  ClearPrimaryLine();
  // Reset first, because the flag is read after the import and a failure left from an earlier run
  // would otherwise discard the new line.
  ImportRunState.ImportFailed = false;
  import1Click(false);
  // Stored whether or not the import succeeded, so it records the format last tried.
  Settings.ImportFormatName = FormatNameAfterImport(filter, file);
  // Either sign is enough: the import reported a failure, or it ended without naming a line. In
  // both cases what was partly set is cleared, and the caller sees an empty name.
  if (ImportRunState.ImportFailed || Header.DataFileNames[1].empty()) {
    ClearPrimaryLine();
    // Nothing to set up: the panel is for a line that was imported.
    DataAnalysisState.LineFromInstrumentImport = false;
  }
}

void TDataAnalysis::OpenKorvexProfile(const std::string& file) {
  Settings.ImportFormatName = "KORVEXW";
  // The picked file stands in slot 1 only for the header check; once the copy exists, slot 1 is
  // changed to the copy.
  Header.DataFileNames[1] = file;
  Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(file);
  Settings.ImportDirectory = platform::ExtractFileDir(file);
  ProjectNameInputs.ActualLineName = UpperCaseAnsi(platform::ExtractFileName(file));
  ReadFileHeaderRecord(1, 0, 0);
  // This path resets the plot itself and needs no setup panel, so the caller's panel step is
  // switched off before the first possible return.
  DataAnalysisState.LineFromInstrumentImport = false;
  // An unreadable header stops the load before anything is copied, so the working profile of the
  // previous load is not overwritten.
  if (Header.HeaderReadFailed) {
    ClearPrimaryLine();
    return;
  }
  // The line is worked on as a copy in ROHDATA, named after the program:
  // the one working profile an instrument file's import also writes (its
  // names are upper case), so that each load replaces the last and no twin
  // differing in case appears. The window names the file as it is spelled.
  const std::string copy =
      platform::JoinPath(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"),
                         UpperCaseAnsi(platform::SafeFileNameComponent(StartupState.ApplicationTitle)) + ".DAT");
  // Data and header are copied together. A title "Abc" gives ABC.DAT in ROHDATA. If the copy
  // fails, the primary line is cleared rather than left pointing at the picked file.
  if (!CopyProfileWithHeader(file, copy, ParameterFileNameOf(copy))) {
    ClearPrimaryLine();
    return;
  }
  // From here on the window works on the copy, so later commands that use slot 1 do not touch the
  // file the user picked.
  Header.DataFileNames[1] = platform::ResolveExisting(copy);
  Header.ParameterFileName = platform::ResolveExisting(Header.OutputParameterFileName);
  Reset1Click(S::Reset1);
  LoadTraceDistancesOfPrimaryLine();
}

// ---------------------------------------------------------------------------
// File menu.

void TDataAnalysis::EditFileHeader1Click() {
  // A line from an instrument import is edited in the compact panel, and a replot then shows the
  // result. Profiles opened through OpenKorvexProfile have the flag cleared and go on to the
  // header editor below.
  if (Settings.CompactLayout && DataAnalysisState.LineFromInstrumentImport) {
    ShowCompactPanelModal();
    SpeedButton6Click();
    SyncControlsFromState();
    return;
  }
  const std::string file = Header.DataFileNames[1];
  if (file.empty()) {
    platform::ShowError("no file loaded");
    return;
  }
  // The header is read again from the line's own file before editing, since the header globals are
  // shared and other windows, such as the export, load other profiles into them.
  Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(file);
  ReadFileHeaderRecord(1, 0, 0);
  // Only an accepted edit rebuilds the plot and the trace distances.
  if (RunFileHeaderEditor(this)) {
    Reset1Click(S::Reset1);
    LoadTraceDistancesOfPrimaryLine();
  }
}

void TDataAnalysis::Image1ToClipBoard1Click() {
  QGuiApplication::clipboard()->setImage(DataAnalysisBox(1).Image->Picture().Picture());
}

void TDataAnalysis::Image2ToClipboardClick() {
  QGuiApplication::clipboard()->setImage(DataAnalysisBox(2).Image->Picture().Picture());
}

// ---------------------------------------------------------------------------
// View and Global menus.

void TDataAnalysis::ShowAmplitudesClick() {
  // The command answers with the state that is to be shown, which need not be the one just
  // clicked, so the check mark is set from its result.
  ShowAmplitudes->setChecked(::ShowAmplitudesClick(ShowAmplitudes->isChecked()));
}

void TDataAnalysis::ShowColorBarsClick() {
  // The size goes into the state before the command runs, so that it works with the window's
  // present size and not an older one.
  StoreWindowSizeInState();
  ::ShowColorBarsClick(ShowColorBars->isChecked());
  SyncControlsFromState();
}

void TDataAnalysis::TraceHeaderDistancies1Click() {
  CursorCoordinates.TraceHeaderDistancies1 = TraceHeaderDistancies1->isChecked();
}

void TDataAnalysis::globalsettings1Click() {
  if (Windows.GlobalSettingsForm) Windows.GlobalSettingsForm->show();
}

void TDataAnalysis::content1Click() {
  platform::OpenHelpPage(Settings.ProgramDirectory, StartupState.HelpFileName, 100);
}

// Makes the four items exclusive by hand. Clicking a checked item has already switched it off, so
// its mark is set again after all four are cleared.
void TDataAnalysis::CursorItemClick(QAction* item) {
  for (QAction* a : {Arrow1, Blackarrow1, Cross11, LargeCross1})
    a->setChecked(false);
  item->setChecked(true);
  // The large cross uses the same cursor shape as Cross1, and both items are marked while it is
  // chosen.
  if (item == LargeCross1) Cross11->setChecked(true);
  QCursor cursor(Qt::ArrowCursor);
  if (item == Cross11 || item == LargeCross1) {
    cursor = QCursor(Qt::CrossCursor);
  } else if (item == Blackarrow1) {
    // Without a program cursor the arrow set above stays in use, though the menu still marks the
    // black arrow.
    if (const QCursor* own = platform::ProgramCursor()) cursor = *own;
    DataAnalysisBox(1).Image->Repaint();
  }
  setCursor(cursor);
  SavedCursor = cursor;
}

// Runs on each change while typing, so the command also receives unfinished text such as an empty
// string or "1.".
void TDataAnalysis::PlotscaleEditChange() { ::PlotscaleEditChange(QStringToAnsi(PlotscaleEdit->text())); }
