// The layer show of the fixed-array viewer: the "layer" button and menu
// item, the layer-show panel (create, report and velocity through the
// shared layer-show dialog, load, the legend, velocity and drawing options,
// the layer colours) and the export of the layer show as a layered model,
// rastered into a velocity profile by the modelling window on request. The
// layer show is drawn under the current line in the second image.
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LayerShowMode.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "graphics/ImageCopy.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/LayerShowDrawing.h"
#include "interpretation/LayerShowFiles.h"
#include "interpretation/LayerShowModelExport.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "base/NumberText.h"
#include "windows/analysis2d/LayerShowModelRaster.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/interpretation/LayerShowForm.h"
#include "windows/shell/HelpContext.h"
#include "windows/shell/MainWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolButton>

#include <cctype>

namespace {

// Lets the user turn on a layer display in the second image, create or load a layer file, draw it
// under the current line and turn it into a model. BuildLayerShowControls makes the button, menu
// item and panel and ties them to the handlers. The mode is the checked state of SpeedLayerShow,
// asked through LayerShowModeOn. Create and load put a file name in LayerShowFileName;
// DrawLayerShowAfterReplot draws that file with the options LayerShowOptions gathers. Create, load
// and the velocity box may go on to ExportLayerShowClick. Header is shared between windows, so the
// current line's header is loaded again around work that may replace it.
constexpr int kLayerShowHelpContext = 14000;
// Help topic put back when SpeedLayerShowClick leaves the mode.
constexpr int kWindowHelpContext = 10000;

// Controls hold QString, while settings, file names and options here are ANSI std::string: text
// passes through Q on its way to a control and through A on its way back.
QString Q(const std::string& s) { return platform::AnsiToQString(s); }
std::string A(const QString& s) { return platform::QStringToAnsi(s); }

QCheckBox* Box(QWidget* parent, QBoxLayout* row, const char* name, const char* caption, bool on) {
  auto* b = Named(new QCheckBox(caption, parent), name);
  b->setChecked(on);
  row->addWidget(b);
  return b;
}

// Adds two widgets to the row, the caption label and then the field. Just the field gets an object
// name and is returned.
QLineEdit* Edit(QWidget* parent, QBoxLayout* row, const char* name, const char* caption, int width) {
  row->addWidget(new QLabel(caption, parent));
  auto* e = Named(new QLineEdit(parent), name);
  e->setFixedWidth(width);
  row->addWidget(e);
  return e;
}

// The name of the parameter file of a data file: "...AT" becomes "...PAR",
// any other last letter becomes "R".
std::string ParameterFileOf(const std::string& dataFile) {
  // Names under three characters come back unchanged, which keeps size() - 2 and size() - 3 below
  // from wrapping around.
  if (dataFile.size() < 3) return dataFile;
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast
  // to unsigned char.
  const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(dataFile[dataFile.size() - 2])));
  // LINE01.DAT has an A second to last, so its last three letters are replaced: LINE01.PAR.
  // LINE01.01T has a 1 there, so just the last letter changes: LINE01.01R.
  if (second == 'A') return dataFile.substr(0, dataFile.size() - 3) + "PAR";
  return dataFile.substr(0, dataFile.size() - 1) + "R";
}

} // namespace

// Works in three stages: the button and menu item, the panel, then the connections. Panel1 with
// its box layout, MainMenu and VelocityEdit must exist before it runs, since it looks up the first
// two and connects the third.
void TFixedArray3D_Form::BuildLayerShowControls() {
  auto* panel1 = findChild<QWidget*>("Panel1");
  auto* toolRow = static_cast<QBoxLayout*>(panel1->layout());
  SpeedLayerShow = Named(new QToolButton(panel1), "SpeedLayerShow");
  SpeedLayerShow->setText("layer");
  SpeedLayerShow->setToolTip("enable layer show ");
  SpeedLayerShow->setCheckable(true);
  // Index count() - 1 places the button before the last item, which stays at the end of the row:
  // with 5 items the button becomes number 4 and the old last one moves to 5, counted from 0.
  toolRow->insertWidget(toolRow->count() - 1, SpeedLayerShow);
  // The menu is recognised by the object name of its action. Without a Plot1 menu LayerShow1 is
  // not assigned here, hence the test before it is connected.
  for (QAction* a : findChild<QMenuBar*>("MainMenu")->actions())
    if (a->objectName() == "Plot1") LayerShow1 = Item(a->menu(), "LayerShow1", "&Layer-Show");

  LayerShowPanel = Named(new QWidget(this), "LayerShowPanel");
  auto* row = new platform::TWrappingRowLayout(LayerShowPanel);
  row->setContentsMargins(2, 2, 2, 2);
  // CreateButtonClick relies on the checked state of the three create tools and lifts the pressed
  // one again when its dialog has closed.
  CreateButton = Tool(LayerShowPanel, row, "CreateButton", "create", true);
  CreateLayerReport = Tool(LayerShowPanel, row, "CreateLayerReport", "create report", true);
  CreateLayerVelocity = Tool(LayerShowPanel, row, "CreateLayerVelocity", "create velocity", true);
  LoadLayerShow = Tool(LayerShowPanel, row, "LoadLayerShow", "load");
  ExportLayerShow = Tool(LayerShowPanel, row, "ExportLayerShow", "export");
  LegendNameEdit = Edit(LayerShowPanel, row, "LegendNameEdit", "legend name", 60);
  LegendNameEdit->setToolTip("enter the default prefixname of the legend - if nil no legend is plotted");
  LegendSizeEdit = Edit(LayerShowPanel, row, "LegendSizeEdit", "size", 30);
  LegendScaleNumberEdit = Edit(LayerShowPanel, row, "LegendScaleNumberEdit", "rows", 30);
  row->addWidget(new QLabel("legend position", LayerShowPanel));
  LegendRadioGroup = Named(new QComboBox(LayerShowPanel), "LegendRadioGroup");
  // The order of the items is the stored value: the index goes as it is into LegendPosition, so 0
  // is above the image, 1 upper left and 2 lower left.
  LegendRadioGroup->addItems({"above image", "upper left", "lower left"});
  row->addWidget(LegendRadioGroup);
  LayerShowDistAxis = Box(LayerShowPanel, row, "LayerShowDistAxis", "dist.axis", true);
  ShowPicks = Box(LayerShowPanel, row, "ShowPicks", "show picks", true);
  LayerShowGrid = Box(LayerShowPanel, row, "LayerShowGrid", "grid", false);
  LayerShowUseColors = Box(LayerShowPanel, row, "LayerShowUseColors", "use colors", true);
  LayerShowFill = Box(LayerShowPanel, row, "LayerShowFill", "fill layers", false);
  LayerShowFillWithVelocities = Box(LayerShowPanel, row, "LayerShowFillWithVelocities", "with velocities", false);
  LayerShowFillWithVelocities->setEnabled(false);
  LayerShowColor = Tool(LayerShowPanel, row, "LayerShowColor", "colors", true);
  LayerShowColors = Named(new QWidget(LayerShowPanel), "LayerShowColors");
  auto* colours = new QHBoxLayout(LayerShowColors);
  colours->setContentsMargins(0, 0, 0, 0);
  LayerShowColorEdit = Named(new QSpinBox(LayerShowColors), "LayerShowColorEdit");
  // Layers count from 1 here while the colour table counts from 0; the colour handler below takes
  // one off.
  LayerShowColorEdit->setRange(1, kLayerCodeCount);
  LayerShowColorEdit->setToolTip("layer number");
  colours->addWidget(LayerShowColorEdit);
  LayerShowColorA = Tool(LayerShowColors, colours, "LayerShowColorA", "color");
  LayerShowColors->hide();
  row->addWidget(LayerShowColors);
  LayerShowPanel->hide();
  // The panel stays hidden and disabled until SpeedLayerShowClick turns the mode on.
  LayerShowPanel->setEnabled(false);
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(box->indexOf(panel1) + 1, LayerShowPanel);

  connect(SpeedLayerShow, &QToolButton::clicked, this, [this] { SpeedLayerShowClick(); });
  if (LayerShow1)
    connect(LayerShow1, &QAction::triggered, this, [this] {
      // setChecked emits no clicked signal, so the menu item has to flip the button and then run
      // its handler itself.
      SpeedLayerShow->setChecked(!SpeedLayerShow->isChecked());
      SpeedLayerShowClick();
    });
  connect(CreateButton, &QToolButton::clicked, this, [this] { CreateButtonClick(CreateButton); });
  connect(CreateLayerReport, &QToolButton::clicked, this, [this] { CreateButtonClick(CreateLayerReport); });
  connect(CreateLayerVelocity, &QToolButton::clicked, this, [this] { CreateButtonClick(CreateLayerVelocity); });
  connect(LoadLayerShow, &QToolButton::clicked, this, [this] { LoadLayerShowClick(); });
  connect(ExportLayerShow, &QToolButton::clicked, this, [this] { ExportLayerShowClick(); });
  // textEdited fires when the user types but not on setText, so SpeedLayerShowClick can fill these
  // fields without running the handlers.
  connect(VelocityEdit, &QLineEdit::textEdited, this, [this] { VelocityEditChange(); });
  connect(LegendSizeEdit, &QLineEdit::textEdited, this, [this] {
    try {
      TextToInteger(A(LegendSizeEdit->text()), LayerShowPanelState.LegendSize);
    } catch (const EConvertError&) {
      // A size that is no number leaves the size.
    }
  });
  connect(LegendScaleNumberEdit, &QLineEdit::textEdited, this, [this] {
    try {
      // As with the size, text that does not convert leaves the stored row count while the field
      // goes on showing what was typed.
      TextToInteger(A(LegendScaleNumberEdit->text()), LayerShowPanelState.LegendRows);
    } catch (const EConvertError&) {
    }
  });
  connect(LegendNameEdit, &QLineEdit::textEdited, this,
          [](const QString& t) { LayerShowPanelState.LegendName = A(t); });
  connect(LegendRadioGroup, &QComboBox::activated, this, [this](int i) {
    LayerShowPanelState.LegendPosition = i;
    SpeedButton6Click();
  });
  // These boxes have no state to update besides their own tick, which LayerShowOptions reads. The
  // two fill boxes have handlers of their own.
  for (QCheckBox* b : {LayerShowDistAxis, ShowPicks, LayerShowGrid, LayerShowUseColors})
    connect(b, &QCheckBox::clicked, this, [this] { SpeedButton6Click(); });
  // Unticking "fill layers" disables the velocity box but leaves its tick, which is why the code
  // elsewhere tests both boxes together.
  connect(LayerShowFill, &QCheckBox::clicked, this,
          [this] { LayerShowFillWithVelocities->setEnabled(LayerShowFill->isChecked()); });
  connect(LayerShowFillWithVelocities, &QCheckBox::clicked, this, [this] {
    // Ticking the box starts the export of the loaded layer file. With no file loaded
    // ExportLayerShowClick returns at once.
    if (LayerShowFill->isChecked() && LayerShowFillWithVelocities->isChecked()) ExportLayerShowClick();
  });
  // The button stays pressed when the mode ends; SpeedLayerShowClick uses that state to bring the
  // colour row back when the mode returns.
  connect(LayerShowColor, &QToolButton::clicked, this,
          [this] { LayerShowColors->setVisible(LayerShowModeOn() && LayerShowColor->isChecked()); });
  connect(LayerShowColorA, &QToolButton::clicked, this, [this] {
    // Layer 3 in the box is entry 2 of the table.
    const auto i = static_cast<std::size_t>(LayerShowColorEdit->value() - 1);
    std::uint32_t colour = LayerCodeTable.LayerShowColors[i];
    // The dialog works on a copy, so a cancel leaves the table untouched.
    if (!platform::RunColorDialog(this, colour)) return;
    LayerCodeTable.LayerShowColors[i] = colour;
    SpeedButton6Click();
  });
}

bool TFixedArray3D_Form::LayerShowModeOn() const { return SpeedLayerShow && SpeedLayerShow->isChecked(); }

// Drops the mode without a replot and without touching the second image, the help topic or the
// sizes; a caller that changes to another mode does that itself. SpeedLayerShowClick does not run,
// as setChecked emits no clicked signal.
void TFixedArray3D_Form::SwitchLayerShowOff() {
  SpeedLayerShow->setChecked(false);
  LayerShowPanel->hide();
  LayerShowPanel->setEnabled(false);
  LayerShowFillWithVelocities->setChecked(false);
  LayerShowColors->hide();
}

// Runs after the button has toggled, so its state is the one wanted. Switching on first passes the
// refusals and fills the fields; both directions then share the layout and the replot.
void TFixedArray3D_Form::SpeedLayerShowClick() {
  DisplayWindows.DisplayedLineCount = 2;
  if (LayerShowModeOn()) {
    // The conditions are tested in this order and the first that holds gives the message: with
    // rotation and reduction velocity both set, the rotation text appears. A null text means the
    // mode may start.
    const char* refusal = PlotSettings.Rotate90Degree ? "layer show not supported with Rotate90Degree display"
                          : PlotSettings.FlipYAxis    ? "layer show not supported with FlipYAxis display"
                          : PlotSettings.UseReductionVelocity
                              ? "layer show not supported with reduction velocity display"
                              : nullptr;
    if (refusal) {
      platform::ShowInformation(refusal);
      // The button has already gone down. Left that way, LayerShowModeOn would report a mode that
      // was refused.
      SpeedLayerShow->setChecked(false);
      return;
    }
    SetHelpContext(this, kLayerShowHelpContext);
    SwitchAdaptationOff();
    // The picks stay: only the mode and its panel go.
    if (PickModeOn()) {
      // Lifted by hand and not through SpeedPickClick, whose switching-off branch would save and
      // then clear the pick set.
      SpeedPick->setChecked(false);
      PickPanel->hide();
      PickPanel->setEnabled(false);
      PickGroupBox->hide();
    }
    VelocityEdit->setText(Q(platform::FormatGeneral(Settings.PlotVelocity, 7)));
    LegendSizeEdit->setText(QString::number(LayerShowPanelState.LegendSize));
    LegendScaleNumberEdit->setText(QString::number(LayerShowPanelState.LegendRows));
  } else {
    SetHelpContext(this, kWindowHelpContext);
  }
  // setChecked emits no clicked signal, so this cannot start an export.
  LayerShowFillWithVelocities->setChecked(false);
  const bool on = LayerShowModeOn();
  // The second image hosts the layer show.
  ShowSecondProfile->setChecked(on);
  LayerShowPanel->setVisible(on);
  // Reset ahead of FormResize because showing or hiding the panel changes the height left for the
  // plots.
  LastPlotAreaHeight = 0;
  FormResize(nullptr);
  ArrangeFixedArrayImages(true);
  ReplotFixedArrayViews(true, true, true, true);
  ShowDisplayControls();
  // Enabled after the replot, so that the panel takes no input while the images are being rebuilt.
  LayerShowPanel->setEnabled(on);
  LayerShowColors->setVisible(on && LayerShowColor->isChecked());
}

// Serves three buttons: the pressed one decides which down flag is set for the shared dialog, and
// flags and button are released once it closes. Report and velocity end there; plain create goes
// on to take over the new file name and may start the export.
void TFixedArray3D_Form::CreateButtonClick(QToolButton* sender) {
  if (!sender->isChecked()) return;
  LayerShowPanelState.CreateDown = sender == CreateButton;
  LayerShowPanelState.CreateReportDown = sender == CreateLayerReport;
  LayerShowPanelState.CreateVelocityDown = sender == CreateLayerVelocity;
  // The dialog works on the current line and names what it made in the
  // shared layer-show name.
  if (FixedArray.FixedArrayLineCount > 0) LoadFileHeaderOfSlot(kCurrentLineWindow);
  // The new layer file is recognised by the shared name differing from this copy. If the name is
  // the same afterwards, LayerShowFileName stays as it was.
  const std::string before = DataAnalysisState.LayerShowFileName;
  if (!Windows.LayerShowForm) Windows.LayerShowForm = new TLayerShowForm(Windows.KorvexWin);
  // The window number applies for the modal run alone; ShowModal blocks until the dialog is
  // closed, then it returns to 0.
  LayerShows.ActiveLayerShowWindow = 1;
  Windows.LayerShowForm->ShowModal();
  LayerShows.ActiveLayerShowWindow = 0;
  LayerShowPanelState.CreateDown = LayerShowPanelState.CreateReportDown = LayerShowPanelState.CreateVelocityDown =
      false;
  sender->setChecked(false);
  // Header may hold another file's values after the dialog, so the current line's are loaded
  // again.
  if (FixedArray.FixedArrayLineCount > 0) LoadFileHeaderOfSlot(kCurrentLineWindow);
  if (sender != CreateButton) return;
  if (DataAnalysisState.LayerShowFileName != before) {
    LayerShowFileName = DataAnalysisState.LayerShowFileName;
    SpeedButton10Click();
  }
  if (LayerShowFill->isChecked() && LayerShowFillWithVelocities->isChecked()) ExportLayerShowClick();
}

// The dialog leaves its choice in AdaptationDialogFile. A cancel returns before LayerShowFileName
// is touched, so the former layer file stays in use.
void TFixedArray3D_Form::LoadLayerShowClick() {
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "LINEDATA");
  if (!RunAdaptationFileDialog(false, folder, "layer show (*.LAY)|*.LAY", "LAY")) return;
  LayerShowFileName = AdaptationDialogFile;
  SpeedButton10Click();
  if (LayerShowFill->isChecked() && LayerShowFillWithVelocities->isChecked()) ExportLayerShowClick();
}

// Runs on each edit of the field, so typing 12 stores 1 and then 12. An empty field or a lone
// minus is a number still being typed and is passed over.
void TFixedArray3D_Form::VelocityEditChange() {
  const std::string text = A(VelocityEdit->text());
  if (text.empty() || text == "-") return;
  try {
    TextToSingle(text, Settings.PlotVelocity);
  } catch (const EConvertError&) {
    // A velocity that is no number leaves the velocity.
  }
}

// Gathers the options afresh on each call, most from the controls. Rows and size come from
// LayerShowPanelState, which holds the last values that converted.
TLayerShowDrawOptions TFixedArray3D_Form::LayerShowOptions() const {
  TLayerShowDrawOptions o;
  o.ShowPicks = ShowPicks->isChecked();
  o.UseLayerColors = LayerShowUseColors->isChecked();
  o.LegendPosition = LegendRadioGroup->currentIndex();
  o.Fill = LayerShowFill->isChecked();
  o.FillWithVelocities = LayerShowFill->isChecked() && LayerShowFillWithVelocities->isChecked();
  // Handed over as text, so the drawing gets what the field shows even when VelocityEditChange
  // could not convert it.
  o.VelocityText = A(VelocityEdit->text());
  o.LegendPrefix = A(LegendNameEdit->text());
  o.LegendRows = LayerShowPanelState.LegendRows;
  o.LegendSize = LayerShowPanelState.LegendSize;
  o.DistAxis = LayerShowDistAxis->isChecked();
  o.Grid = LayerShowGrid->isChecked();
  o.MarkerDataFile = Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)];
  return o;
}

// Draws the layer file into the second image from the current line's image. Without the mode, a
// layer file or a line, it leaves both images as the replot made them.
void TFixedArray3D_Form::DrawLayerShowAfterReplot(bool lineReplotted) {
  if (!LayerShowModeOn() || LayerShowFileName.empty() || FixedArray.FixedArrayLineCount == 0) return;
  static_cast<void>(lineReplotted);
  SetFixedArrayAxisMargins();
  LoadFileHeaderOfSlot(kCurrentLineWindow);
  // The layer image shares the line's sampling and header.
  Header.DataFileNames[static_cast<std::size_t>(kSecondLineWindow)] =
      Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)];
  // The work copy has no cross lines, so copying it back takes them off before the layers are
  // drawn; DrawCrossLines puts them on again at the end.
  CopyImageToImage(Images.ProfileImage1Work, Images.ProfileImage1, SRCCOPY);
  bool error = false;
  DrawLayerShow(LayerShowFileName, Images.ProfileImage1, Images.ProfileImage1Work, Images.ProfileImage2,
                Images.ProfileImage2Work, kCurrentLineWindow, kSecondLineWindow, error, LayerShows.LayerNames,
                LayerShowOptions());
  LoadFileHeaderOfSlot(kCurrentLineWindow);
  DrawCrossLines(Images, Controls());
}

// Asks for the model's name and settings, writes the model and rasters it if wanted. A dialog left
// without starting ends it with nothing written.
void TFixedArray3D_Form::ExportLayerShowClick() {
  if (LayerShowFileName.empty()) return;
  if (FixedArray.FixedArrayLineCount > 0) LoadFileHeaderOfSlot(kCurrentLineWindow);
  TLayerShowExportAnswer a = AskLayerShowExport(this, LayerShowFileName, "");
  if (!a.Started) return;
  ExportLayersToModelFile(LayerShowFileName, a.ModelName, a.PinchingOut, a.DefaultVelocity,
                          DisplayWindows.WindowTimeEnd[static_cast<std::size_t>(kSecondLineWindow)]);
  // The raster step works from the model file, so it is skipped without a name or when no such
  // file is there.
  if (a.Raster && !a.ModelName.empty() && platform::FileExists(a.ModelName))
    RasterLayerShowModel(a.ModelName, a.Extrapolate);
}

void TFixedArray3D_Form::RasterLayerShowModel(const std::string& modelFile, bool extrapolate) {
  // The model spans what the layer image shows; the primary file's header
  // comes back afterwards.
  RasterLayerShowModelInModelling(this, modelFile, extrapolate, kSecondLineWindow, [] {
    // Both parameter names must be set before the header record is read. They are derived from the
    // primary data file, so LINE01.DAT gives LINE01.PAR.
    Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileOf(Header.DataFileNames[1]);
    ReadFileHeaderRecord(1, 0, 0);
  });
  if (FixedArray.FixedArrayLineCount > 0) LoadFileHeaderOfSlot(kCurrentLineWindow);
  SpeedButton10Click();
}
