/*
 * Rasters the layer model of the modelling window into files, shows such a raster under the model
 * plot and mixes, exports and imports rasters. A filled, chosen or mixed raster ends up as
 * AdditionalRasterFileName; LoadShownRaster reads it into shown_, and DrawRaster paints shown_
 * through the DrawUnderlay hook on screen and page. RasterWindowModel is the path by which the
 * window's models reach the rasterizer, with status window, Cancel and random layers. File
 * routines work through the global Header, so methods here save and restore it around reads and
 * message handling. Menu items and buttons mirror each other by hand, because setChecked does not
 * start their click handlers.
 */
#include "windows/modelling/ModellingRasterCommands.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "geometry/TraceHeaderImport.h"
#include "graphics/Canvas.h"
#include "model/FDParameterFile.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelRasterizer.h"
#include "modelling/RasterConversions.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/OwnedModalRun.h"
#include "platform/widgets/WindowRunGuard.h"
#include "processing/RandomMedia.h"
#include "windows/exchange/DataExportForm.h"
#include "windows/modelling/ModelTableForm.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingForm.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Gives the new object its name and hands the same pointer back, so creating, naming and storing
// fit in one expression. The names matter at run time: FD3DLoadModelsClick finds its list boxes by
// them.
template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

TModelImageGlobals& V() { return ModelImage; }

std::string Project(const std::string& tail) { return platform::JoinPath(Settings.ProjectDirectory, tail); }

// Works byte by byte; the unsigned char parameter is needed because toupper is undefined for the
// negative values a plain char can hold.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// The model name of the panel as one safe name component.
std::string ModelName(const TModellingForm* form) {
  return platform::SafeFileNameComponent(platform::EditPath(form->FileNameEdit));
}

// The number an edit shows; fallback (the value it last held) while its text
// is none yet ("-", "1e") or none at all.
float EditValue(const QLineEdit* e, float fallback) {
  long double v = 0;
  return platform::ParseFloat(platform::EditText(e), v, true) ? static_cast<float>(v) : fallback;
}

// A colour ramp from blue over green to red for a value between 0 and 1.
TColor Ramp(double t) {
  // The clamp also catches values outside the raster's own range. Traced: 0 gives pure blue, 0.25
  // gives blue 255 with green 127, 0.5 gives green 255 with red and blue 127 each, 1 gives pure
  // red. Red sits in the lowest byte.
  t = std::clamp(t, 0.0, 1.0);
  const int r = static_cast<int>(255 * std::clamp(2 * t - 0.5, 0.0, 1.0));
  const int b = static_cast<int>(255 * std::clamp(1.5 - 2 * t, 0.0, 1.0));
  const int g = static_cast<int>(255 * (1 - std::fabs(2 * t - 1)));
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}

// The FD record of the displayed range (the modelling window's raster).
TFDParameterRecord DisplayRangeRecord(const TModelRecord& model, float dx, bool threeD) {
  // Starts as a copy of ModelParameters, so whatever is not set here, the y range included, comes
  // from there. With dx of 0 or less the counts and DeltaZ keep their old values, which is why
  // callers test DeltaX before they use the record. A range of 0 to 10 at dx 0.1 gives Nx 100,
  // counted in steps and not in points.
  TFDParameterRecord rec = ModelParameters;
  rec.WaveCode = model.WaveCode;
  rec.XMin = V().ZoomXMin, rec.XMax = V().ZoomXMax, rec.ZMin = V().ZoomZMin, rec.ZMax = V().ZoomZMax;
  rec.DeltaX = dx;
  rec.Ny = 0;
  if (dx > 0) {
    rec.DeltaZ = dx;
    rec.Nx = platform::Round32((rec.XMax - rec.XMin) / dx);
    rec.Nz = platform::Round32((rec.ZMax - rec.ZMin) / dx);
    if (threeD) rec.Ny = platform::Round32((rec.YMax - rec.YMin) / dx);
  }
  return rec;
}

} // namespace

// Builds the Raster menu, the fill band above the plot and the raster controls in the FD panel,
// then connects them. The parameter editor has to exist on the form already, since its panel and
// edits are used here without a test.
TModellingRasterCommands::TModellingRasterCommands(TModellingForm* form) : QObject(form), form_(form) {
  QMenu* raster = form->MainMenu->addMenu("&Raster");
  raster->menuAction()->setObjectName("Raster1");
  const auto item = [&](const char* name, const char* caption, bool checkable) {
    QAction* a = Named(raster->addAction(caption), name);
    a->setCheckable(checkable);
    return a;
  };
  fillactualmodel1 = item("fillactualmodel1", "fill actual model", true);
  showadditionalrasterfile1 = item("showadditionalrasterfile1", "show additional rasterfile", true);
  mixrasterfilewithwithlayerbgoundary1 =
      item("mixrasterfilewithwithlayerbgoundary1", "mix rasterfile with with lower layer boundary", true);
  exportKorvexwrasterfiles1 = item("exportKorvexwrasterfiles1", "export Korvexw rasterfiles", false);

  auto* band = Named(new QWidget(form), "RasterPanel");
  auto* row = new QHBoxLayout(band);
  row->setContentsMargins(2, 0, 2, 0);
  auto* panel8 = Named(new QWidget(band), "Panel8");
  auto* r8 = new QHBoxLayout(panel8);
  r8->setContentsMargins(0, 0, 0, 0);
  FillButton = Named(new QToolButton(panel8), "FillButton");
  FillButton->setText("fill");
  FillButton->setCheckable(true);
  r8->addWidget(FillButton);
  TwoDRasterFileEdit = Named(new QLineEdit(panel8), "TwoDRasterFileEdit");
  TwoDRasterFileEdit->setToolTip("enter the filename of the Korvexw rasterfile - if blank a dummyfile will be used");
  TwoDRasterFileEdit->setMaximumWidth(120);
  r8->addWidget(TwoDRasterFileEdit);
  row->addWidget(panel8);

  // The raster boxes, cut lists and critical increments join the FD panel
  // of the parameter editor, whose increment and frequency they read.
  TModellingEditor* editor = ModellingEditor(form);
  // These three widgets belong to the editor; this object only keeps pointers to them, to read the
  // increment and frequency and to hang its own controls into the panel.
  FDGroupBox = editor->FDGroupBox;
  DeltaXEdit = editor->DeltaXEdit;
  NomFrequencyEdit = editor->NomFrequencyEdit;
  auto* host = Named(new QWidget(FDGroupBox), "FDRasterControls");
  auto* g = new QGridLayout(host);
  g->setContentsMargins(0, 0, 0, 0);
  auto* critical = Named(new QGroupBox("calc. critical values", host), "CalcParameterBox");
  auto* cv = new QVBoxLayout(critical);
  DXCrit = Named(new QLabel("deltaX crit.: ", critical), "DXCrit");
  DTCrit = Named(new QLabel("deltaT crit.: ", critical), "DTCrit");
  DTForDXCrit = Named(new QLabel("dt: ", critical), "DTForDXCrit");
  for (QLabel* l : {DXCrit, DTCrit, DTForDXCrit}) cv->addWidget(l);
  g->addWidget(critical, 0, 0, 1, 2);
  const auto box = [&](const char* name, const char* caption, int r, int c) {
    auto* b = Named(new QCheckBox(caption, host), name);
    g->addWidget(b, r, c);
    return b;
  };
  CheckDoRaster = box("CheckDoRaster", "raster", 1, 0);
  TomoCheckRaster = box("TomoCheckRaster", "raster", 1, 1);
  RayCheckRaster = box("RayCheckRaster", "raster", 2, 0);
  FDKorvexFile = box("FDKorvexFile", "korvex rasterfile", 2, 1);
  FD3DCheckBox = box("FD3DCheckBox", "3D-FD", 3, 0);
  TomoCheckRaster->setToolTip("tomography: raster before the run");
  RayCheckRaster->setToolTip("ray tracing: raster before the run");
  // Set before the signals are connected, so restoring the kept setting runs no handler.
  for (QCheckBox* b : {CheckDoRaster, TomoCheckRaster, RayCheckRaster}) b->setChecked(Settings.Modelling.DoFDRasterCheck);
  const auto tool = [&](const char* name, const char* caption, int r, int c) {
    auto* b = Named(new QToolButton(host), name);
    b->setText(caption);
    g->addWidget(b, r, c);
    return b;
  };
  ExportRaster = tool("ExportRaster", "export", 4, 0);
  ImportRaster = tool("ImportRaster", "import", 4, 1);
  FD3DLoadModels = tool("FD3DLoadModels", "load", 5, 0);
  FD3DListBox = Named(new QListWidget(host), "FD3DListBox");
  FD3DListBox->setMaximumHeight(60);
  g->addWidget(FD3DListBox, 6, 0);
  editor->AddToFDPanel(host);
  row->addStretch();
  // The cast relies on the form's layout being a QVBoxLayout; index 1 puts the band directly below
  // the first entry of that layout.
  static_cast<QVBoxLayout*>(form->layout())->insertWidget(1, band);

  form->FDButton->setCheckable(true);
  // Toggled also follows a setChecked from code, so the critical values are fresh however the
  // button goes down.
  connect(form->FDButton, &QPushButton::toggled, this, [this](bool down) {
    if (down) ShowCriticalFDValues();
  });
  // Clicked and triggered come from the user's action and not from setChecked. The handlers depend
  // on this: they set each other's checks freely without calling one another again.
  connect(FillButton, &QToolButton::clicked, this, [this] { FillButtonClick(); });
  connect(fillactualmodel1, &QAction::triggered, this, [this] { fillactualmodel1Click(); });
  connect(showadditionalrasterfile1, &QAction::triggered, this, [this] { showadditionalrasterfile1Click(); });
  connect(mixrasterfilewithwithlayerbgoundary1, &QAction::triggered, this,
          [this] { mixrasterfilewithwithlayerbgoundary1Click(); });
  connect(exportKorvexwrasterfiles1, &QAction::triggered, this, [this] { exportKorvexwrasterfiles1Click(); });
  connect(ExportRaster, &QToolButton::clicked, this, [this] { ExportRasterClick(); });
  connect(ImportRaster, &QToolButton::clicked, this, [this] { ImportRasterClick(); });
  for (QCheckBox* b : {CheckDoRaster, TomoCheckRaster, RayCheckRaster})
    connect(b, &QCheckBox::clicked, this, [this] { CheckDoRasterClick(); });
  connect(FDKorvexFile, &QCheckBox::toggled, this, [this](bool on) { ImportAsDataFile = on; });
  connect(FD3DCheckBox, &QCheckBox::clicked, this, [this] { FD3DCheckBoxClick(); });
  connect(FD3DLoadModels, &QToolButton::clicked, this, [this] { FD3DLoadModelsClick(FD3DListBox); });
  // The critical values follow every keystroke in the two edits; half-typed numbers are covered by
  // the fallback of EditValue.
  connect(DeltaXEdit, &QLineEdit::textChanged, this, [this] { ShowCriticalFDValues(); });
  connect(NomFrequencyEdit, &QLineEdit::textChanged, this, [this] { ShowCriticalFDValues(); });

  // The hook outlives a closed window; it draws nothing then.
  V().DrawUnderlay = [self = QPointer<TModellingRasterCommands>(this)](TCanvas& c, int left, int top, int width,
                                                                       int height) {
    if (!self) return;
    self->DrawRaster(c, left, top, width, height);
  };
}

TModellingRasterCommands::~TModellingRasterCommands() = default;

// Goes over the target pixel by pixel and takes the nearest raster value at each pixel's centre,
// without interpolation. The model position counts from the zoom start at the rectangle's own
// corner, and left and top only shift the output. The print relies on that when it moves ZoomXMin
// for each strip and draws at 0, 0.
void TModellingRasterCommands::DrawRaster(TCanvas& c, int left, int top, int width, int height) {
  {
    if (!showadditionalrasterfile1->isChecked() || shown_.Traces <= 0 || shown_.Samples <= 0) return;
    // A raster of one constant value has range 0; it is painted in the middle colour of the ramp
    // instead of dividing by zero.
    const double range = shown_.Max - shown_.Min;
    for (int py = 0; py < height; ++py) {
      const double z = V().ZoomZMin + (py + 0.5) * V().ZPerPixel;
      // With Z0 0 and Dz 0.5 a depth of 1.3 gives 2.6 and so sample 3. Rows and columns that fall
      // outside the raster are skipped and keep what the canvas already shows.
      const std::int64_t s = platform::Round((z - shown_.Z0) / shown_.Dz);
      if (s < 0 || s >= shown_.Samples) continue;
      for (int px = 0; px < width; ++px) {
        const double x = V().ZoomXMin + (px + 0.5) * V().XPerPixel;
        const std::int64_t t = platform::Round((x - shown_.X0) / shown_.Dx);
        if (t < 0 || t >= shown_.Traces) continue;
        // Values lie trace after trace, so sample s of trace t is at t * Samples + s.
        // LoadShownRaster fills them in the same order.
        const float v = shown_.Values[static_cast<std::size_t>(t * shown_.Samples + s)];
        c.SetPixel(left + px, top + py, Ramp(range > 0 ? (v - shown_.Min) / range : 0.5));
      }
    }
  }
}

// Reads the one value under the mouse from the file itself and not from shown_. The result says
// whether a raster is on display; value stays 0 when the file's parameters cannot be read.
bool TModellingRasterCommands::RasterValueAt(double x, double z, float& value) {
  value = 0;
  if (!showadditionalrasterfile1->isChecked() || AdditionalRasterFileName.empty()) return false;
  // The read-out runs on every mouse move: a missing file stays silent.
  const THeaderGlobals kept = Header;
  // Reading the parameter file overwrites both globals, so both are put back before returning;
  // otherwise moving the mouse would change the header other code works with.
  const TProfileRangeGlobals keptRange = ProfileRange;
  Header.ShowHeaderReadErrors = false;
  Header.HeaderReadFailed = false;
  if (ReadParameterFileOf(AdditionalRasterFileName) && !Header.HeaderReadFailed) {
    // A position before the start is held at index 0, and an increment of 0 or less gives 0
    // instead of a division by zero. The index stays 64 bits wide so that it can be compared with
    // the 32-bit limit before it is narrowed.
    const auto index = [](double at, double start, double step) {
      // RoundPlus: a step so small that the index saturates stays saturated.
      return step > 0 ? std::max<std::int64_t>(0, platform::RoundPlus((at - start) / step, 1)) : std::int64_t{0};
    };
    const std::int64_t n = index(x, ProfileRange.ProfileStart, Header.TraceIncrement);
    const std::int64_t m = index(z, Header.StartTime, Header.TimeIncrement);
    float distance = 0;
    if (n <= INT32_MAX && m <= INT32_MAX)
      ReadTraceSampleAndDistanceSingle(AdditionalRasterFileName, static_cast<std::int32_t>(n),
                                       static_cast<std::int32_t>(m), distance, value);
  }
  Header = kept;
  ProfileRange = keptRange;
  return true;
}

void TModellingRasterCommands::Redraw() { form_->RedrawModel(false); }

// Replaces shown_ by the content of AdditionalRasterFileName and finds its smallest and largest
// value for the colours. The old raster is dropped first, so a failed read never leaves the
// previous picture under a new name.
bool TModellingRasterCommands::LoadShownRaster() {
  shown_ = TShownRaster{};
  if (AdditionalRasterFileName.empty()) return false;
  SaveHeaderState();
  const THeaderGlobals kept = Header;
  bool ok = ReadParameterFileOf(AdditionalRasterFileName);
  // The product is formed in 64 bits because two 32-bit counts can overflow. The limit of 50
  // million values keeps the picture within 200 MB of floats; a larger raster is not held for
  // drawing, yet the result stays true and its increment and counts still reach the header.
  if (ok && Header.SamplesPerTrace > 0 && Header.TraceCount > 0 &&
      static_cast<std::int64_t>(Header.SamplesPerTrace) * Header.TraceCount <= 50'000'000) {
    platform::TBinaryFile f(AdditionalRasterFileName);
    ok = f.OpenRead(TraceRecordLength());
    if (ok) {
      shown_.Traces = Header.TraceCount, shown_.Samples = Header.SamplesPerTrace;
      // An increment of 0 or less becomes 1, since DrawRaster divides by Dx and Dz.
      shown_.X0 = Header.XStart, shown_.Dx = Header.TraceIncrement > 0 ? Header.TraceIncrement : 1;
      shown_.Z0 = Header.StartTime, shown_.Dz = Header.TimeIncrement > 0 ? Header.TimeIncrement : 1;
      shown_.Values.assign(static_cast<std::size_t>(shown_.Traces) * static_cast<std::size_t>(shown_.Samples), 0.0f);
      // One element more than there are samples: the record's samples start at index 1, as the
      // copy below shows with its i + 1.
      std::vector<float> s(static_cast<std::size_t>(shown_.Samples) + 1);
      bool first = true;
      for (std::int32_t t = 0; t < shown_.Traces; ++t) {
        ReadTraceRecord(f, s.data(), shown_.Samples);
        // When the file ends early the remaining traces keep the 0 they were assigned. They do not
        // count for Min and Max, and Ramp clamps them to one end of the colours if they lie
        // outside.
        if (f.LastReadWasShort()) break;
        for (std::int32_t i = 0; i < shown_.Samples; ++i) {
          const float v = s[static_cast<std::size_t>(i) + 1];
          shown_.Values[static_cast<std::size_t>(t) * static_cast<std::size_t>(shown_.Samples) + static_cast<std::size_t>(i)] = v;
          // The first value read starts both limits; starting them from 0 would stretch the
          // colours of a raster that lies wholly above or below 0.
          if (first) shown_.Min = shown_.Max = v, first = false;
          shown_.Min = std::min(shown_.Min, v), shown_.Max = std::max(shown_.Max, v);
        }
      }
    }
  }
  // The increments of the raster are what the mixing compares.
  const float increment = Header.TraceIncrement;
  // Taken before the header is restored, because the restore would overwrite them.
  const std::int32_t traces = Header.TraceCount, samples = Header.SamplesPerTrace;
  Header = kept;
  // Of the raster's header just these three fields outlive the call; the rest is the caller's
  // again. Whoever calls this must expect the changed trace increment and counts.
  Header.TraceIncrement = increment, Header.TraceCount = traces, Header.SamplesPerTrace = samples;
  return ok;
}

// Rasters the shown part of the model into a profile file and makes it the additional raster. The
// sender decides on size and file name: the window takes the image's pixels, the print the page's
// pixels, and the layer show export the saved trace and sample counts.
void TModellingRasterCommands::FillButtonClick(TFillSender sender) {
  // The raster lets events through: no second one inside it, and the
  // window stays until it has ended.
  if (platform::WindowRunInProgress(form_)) return;
  // Lives until the method returns, so every early return below releases the window as well.
  const platform::TWindowRunGuard run(form_);
  if (!form_->TakeOverPanelValues()) return;
  if (ModellingHooks.TakeTableBack) ModellingHooks.TakeTableBack();
  // The button has just been released: nothing is rastered, and the show item is flipped instead.
  // Its handler is called by hand because setChecked does not trigger it; that handler sets the
  // fill button again, so the menu item copies the button only afterwards.
  if (sender == TFillSender::Window && !FillButton->isChecked()) {
    showadditionalrasterfile1->setChecked(!showadditionalrasterfile1->isChecked());
    showadditionalrasterfile1Click();
    fillactualmodel1->setChecked(FillButton->isChecked());
    return;
  }
  form_->ShowModelTable();
  TModelRecord& model = EnsureModelData();
  std::int32_t nx = 0, nz = 0;
  std::string output;
  if (sender == TFillSender::LayerShowExport) {
    // The saved values count points while Nx and Nz count steps, hence one less: 501 traces give
    // nx 500.
    nx = HeaderState.SavedTraces - 1, nz = HeaderState.SavedSamples - 1;
    std::string name = platform::SafeFileNameComponent(Upper(platform::ExtractFileName(Modelling.ModelFileName)));
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    // The model file's name in capitals without its extension: line.mod becomes ROHDATA/LINE.DAT.
    output = Project("ROHDATA/" + name + ".DAT");
    if (platform::FileExists(output) &&
        platform::MessageDlg("Korvexw file " + output + " already exists - do yo want to overwrite it?",
                             platform::TMsgDlgType::Information, platform::mbYesNo) != platform::mrYes)
      return;
  } else {
    if (sender == TFillSender::Print) {
      // The print has already put the page's plot size into these fields when it calls, so the
      // raster gets one step per printer pixel.
      nx = V().PlotAreaWidth, nz = V().PlotAreaHeight;
    } else {
      // Only the plot itself is filled: the axis margins and the altitude band are taken off the
      // image size.
      nx = form_->Image1.Width() - V().AltitudeAxisWidth - V().AxisMarginLeft;
      nz = form_->Image1.Height() - V().AxisMarginTop;
    }
    const std::string name = platform::SafeFileNameComponent(platform::EditPath(TwoDRasterFileEdit));
    // The print recognises DUMMYDAT.DAT by its name and makes it again at page resolution; a
    // change of the name here has to be made there too.
    output = name.empty() ? Project("DUMMYDAT.DAT") : Project("ROHDATA/" + name + ".DAT");
  }
  TFDParameterRecord rec;
  InitFDParameterRecord(rec);
  rec.XMin = V().ZoomXMin, rec.XMax = V().ZoomXMax, rec.ZMin = V().ZoomZMin, rec.ZMax = V().ZoomZMax;
  // A single section at the model's own y position; together with Ny 0 this makes the raster
  // two-dimensional.
  rec.YMin = rec.YMax = model.YCoord;
  rec.Nx = nx, rec.Nz = nz, rec.Ny = 0;
  rec.WaveCode = model.WaveCode;
  // No image (or no profile) to fill, or no range: nothing is rastered.
  if (nx < 1 || nz < 1 || !(rec.XMax > rec.XMin) || !(rec.ZMax > rec.ZMin)) return;
  // The range is divided by the number of points, nx + 1: 0 to 100 with nx 399 gives a step of
  // 0.25.
  rec.DeltaX = (rec.XMax - rec.XMin) / static_cast<float>(nx + 1);
  rec.DeltaZ = (rec.ZMax - rec.ZMin) / static_cast<float>(nz + 1);
  TRasterizeOptions o;
  o.ProfileMode = true;
  o.Paint = true;
  o.RasterParameterIndex = RasterParameterIndex;
  TRasterizeSession session;
  const TRasterizeResult r = RasterWindowModel(form_, model, output, rec, o, session);
  // After a failure or a Cancel the previous raster stays the additional one, as the name is
  // replaced only below this line.
  if (r.Failed) return;
  AdditionalRasterFileName = output;
  // The print draws the raster made at its resolution.
  if (sender == TFillSender::Print) LoadShownRaster();
  // The screen is redrawn after the check is set, because DrawRaster paints nothing while the show
  // item is off. The print skips this part, since it draws the raster onto the page itself.
  if (sender != TFillSender::Print) {
    showadditionalrasterfile1->setChecked(true);
    LoadShownRaster();
    Redraw();
    fillactualmodel1->setChecked(FillButton->isChecked());
  }
}

// The menu item has already toggled. The button must follow before the call, since FillButtonClick
// reads the button to tell filling from switching off.
void TModellingRasterCommands::fillactualmodel1Click() {
  FillButton->setChecked(fillactualmodel1->isChecked());
  FillButtonClick();
}

// Lets the user pick a raster and loads it for drawing. A Korvex file is used as it is; the other
// two kinds are converted to a profile file first. False means cancelled, not converted or not
// read.
bool TModellingRasterCommands::ChooseRasterFile(const std::string& folder) {
  static const char* const kinds[3] = {"fdp", "fds", "fdd"};
  const std::string k = kinds[std::clamp(RasterParameterIndex, 0, 2)];
  const std::string filter = "rasterfiles(*." + k + ")|*." + k +
                             "|korvex-files(*.??t)|*.??t|confidence-files(*.con)|*.con";
  DialogFiles.clear();
  // Filters count from 1 here, while the Qt list counts from 0: index 2 is the korvex-files entry,
  // the same one that selectNameFilter picks with value 1.
  DialogFilterIndex = 2;
  const int result = platform::Dialogs::RunModal("ModellingRasterDialog", [&] {
    QFileDialog dialog(form_, "open", platform::PathToQString(folder));
    const QStringList filters = platform::FileDialogNameFilters(filter);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(1));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return static_cast<int>(platform::mrCancel);
    DialogFiles = {platform::QStringToPath(dialog.selectedFiles().front())};
    DialogFilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || DialogFiles.empty()) return false;
  // Filter 2 needs no conversion. For the others the filter number itself tells the converter
  // which kind of file it gets.
  if (DialogFilterIndex == 2) {
    AdditionalRasterFileName = DialogFiles.front();
  } else {
    TRasterValueNaming naming{RasterParameterIndex, ModelParameters.WaveCode, "m"};
    if (!ConvertRasterFileToDataFile(DialogFiles.front(), Project("DUMMYRAS.DAT"), DialogFilterIndex, false, naming))
      return false;
    // Kept apart from DUMMYDAT.DAT on purpose: the mixing writes that file before it reads the
    // raster chosen here, and a shared name would destroy the choice.
    AdditionalRasterFileName = Project("DUMMYRAS.DAT");
  }
  return LoadShownRaster();
}

void TModellingRasterCommands::showadditionalrasterfile1Click() {
  // The menu item has toggled itself; the fill button follows it.
  const bool on = showadditionalrasterfile1->isChecked();
  FillButton->setChecked(on);
  if (on) {
    if (ChooseRasterFile(Project("ROHDATA") + "/")) {
      Redraw();
    } else {
      // Nothing was loaded, so the item's own toggle and the button are both taken back.
      showadditionalrasterfile1->setChecked(false);
      FillButton->setChecked(false);
    }
  } else {
    // Without a shown raster there is nothing to mix, so the mix item goes off together with it.
    form_->ResetPlotButtonClick();
    mixrasterfilewithwithlayerbgoundary1->setChecked(false);
  }
}

// Combines the shown raster with the model's layers in three steps: raster the model into FD files
// for the layer index, raster it again as a profile, then mix both with the additional raster into
// ROHDATA. The raster must have exactly the grid of the shown range, so its size is checked before
// anything is written.
void TModellingRasterCommands::mixrasterfilewithwithlayerbgoundary1Click() {
  const std::string rasterName = platform::SafeFileNameComponent(platform::EditPath(TwoDRasterFileEdit));
  if (rasterName.empty()) {
    // The item toggled itself before this handler ran; flipping it once more restores the state
    // before the click.
    mixrasterfilewithwithlayerbgoundary1->setChecked(!mixrasterfilewithwithlayerbgoundary1->isChecked());
    platform::ShowError("no rasterfile name entered");
    return;
  }
  if (ModellingHooks.TakeTableBack) ModellingHooks.TakeTableBack();
  if (!mixrasterfilewithwithlayerbgoundary1->isChecked()) {
    if (showadditionalrasterfile1->isChecked()) {
      showadditionalrasterfile1->setChecked(false);
      // Called by hand after the check is cleared, as setChecked alone would leave the raster on
      // the plot.
      showadditionalrasterfile1Click();
    }
    return;
  }
  form_->ShowModelTable();
  if (!showadditionalrasterfile1->isChecked() || AdditionalRasterFileName.empty()) {
    if (!ChooseRasterFile(Project("MODEL") + "/")) return;
    showadditionalrasterfile1->setChecked(true);
    Redraw();
  }
  // LoadShownRaster leaves the raster's trace increment in the header for this line. The same
  // increment then serves for x and z.
  const float d = Header.TraceIncrement;
  const auto back = [this](const std::string& text) {
    platform::ShowError(text);
    mixrasterfilewithwithlayerbgoundary1->setChecked(false);
  };
  if (!(d > 0)) return back("modelsize in x-direction does not correspond to rasterfile in x-direction");
  TModelRecord& model = EnsureModelData();
  TFDParameterRecord rec;
  InitFDParameterRecord(rec);
  rec.XMin = V().ZoomXMin, rec.XMax = V().ZoomXMax, rec.ZMin = V().ZoomZMin, rec.ZMax = V().ZoomZMax;
  rec.Nx = platform::Round32((rec.XMax - rec.XMin) / d);
  rec.Nz = platform::Round32((rec.ZMax - rec.ZMin) / d);
  rec.DeltaX = rec.DeltaZ = d;
  // Traces are points and Nx counts steps. A range of 0 to 100 at an increment of 0.5 gives Nx
  // 200, so the raster needs 201 traces; the samples are checked the same way against the depth
  // range.
  if (shown_.Traces - 1 != rec.Nx) return back("modelsize in x-direction does not correspond to rasterfile in x-direction");
  if (shown_.Samples - 1 != rec.Nz) return back("modelsize in z-direction does not correspond to rasterfile in z-direction");
  rec.WaveCode = model.WaveCode;
  rec.SourceType = -1;
  TRasterizeOptions fd; // a raster of source type -1: .FDP with the layer index .FDI
  TRasterizeSession session;
  if (RasterWindowModel(form_, model, rasterName, rec, fd, session).Failed) return;
  TRasterizeOptions profile;
  profile.ProfileMode = true;
  profile.RasterParameterIndex = RasterParameterIndex;
  // A copy, so the profile run gets source type 0 while grid and range stay exactly those of the
  // first run; the mixing needs both outputs on the same grid.
  TFDParameterRecord prec = rec;
  prec.SourceType = 0;
  if (RasterWindowModel(form_, model, Project("DUMMYDAT.DAT"), prec, profile, session).Failed) return;
  const std::string output = Project("ROHDATA/" + rasterName + ".DAT");
  // Reads the .FDI file of the first run and the profile of the second, so it can only come after
  // both.
  if (!MixRasterFileWithLayerBoundaries(AdditionalRasterFileName, Project("DUMMYDAT.DAT"),
                                        Project("MODEL/" + rasterName + ".FDI"), output))
    return;
  AdditionalRasterFileName = output;
  FillButton->setChecked(true);
  showadditionalrasterfile1->setChecked(true);
  LoadShownRaster();
  Redraw();
}

// Connects the random layers of the rasterizer with the random medium generators and tells it
// which file holds the medium of layer n.
void UseRandomMediumGenerator(TRasterizeOptions& o) {
  // The rasterizer hands over dz before dx, while the generators take dx first; the order is
  // changed in the calls below. In 3D the x increment serves for y as well.
  o.GenerateFluctuations = [](const TModelLayerRecord& l, int n, int nx, int nz, int ny, float dz, float dx) {
    bool failed = false;
    // A count of 0 in y means a plain section and selects the 2D generator.
    if (ny > 0)
      GenerateRandomMedium3D(nx, nz, ny, dx, dz, dx, l.RandomType, l.RandomSpatial, l.RandomDistribution, n,
                             l.CorrLengthX, l.CorrLengthZ, l.CorrLengthY, l.RandomMean, l.Variance[0],
                             l.RandomDensity, l.RandomStart != 0, failed);
    else
      GenerateRandomMedium2D(nx, nz, l.RandomType, dx, dz, l.RandomSpatial, l.RandomDistribution, n, l.CorrLengthX,
                             l.CorrLengthZ, l.RandomMean, l.Variance[0], l.RandomDensity, l.RandomStart != 0, failed);
    return !failed;
  };
  o.FluctuationFile = [](int n) { return RandomMediumFileName(n); };
}

namespace {
// Set while a raster of the window shows the status window (across the
// slice calls of a 3D raster).
bool RasterShowsStatus = false;
} // namespace

// Runs the rasterizer for a window with progress, Cancel and protected header globals. A 3D raster
// calls this once per slice with the same session, and the status window stays open in between.
TRasterizeResult RasterWindowModel(QWidget* window, const TModelRecord& model, const std::string& name,
                                   TFDParameterRecord& rec, TRasterizeOptions o, TRasterizeSession& session) {
  // Done before the early return below, so query runs and rasters inside a longer run get their
  // random layers too. It replaces a generator the caller may have set in o.
  UseRandomMediumGenerator(o);
  TProcessingStatusChannel& status = ProcessingStatus;
  // Inside a longer run (the reflector adaptation, a ray run) its own
  // status window and Cancel stay in charge.
  if (o.QueryMode || (status.Visible() && !RasterShowsStatus)) return RasterizeActualModel(model, name, rec, o, {}, session);
  // Cleared on the first slice only, so that a Cancel pressed between two slices of a 3D raster is
  // not lost.
  if (!RasterShowsStatus) status.CancelRequested = false;
  RasterShowsStatus = true;
  const char* const rastering = "raster actual model file";
  status.Memo1.Clear();
  status.Memo1.Add(rastering);
  status.StatusMemoLine = 1;
  status.ProgressBar1.SetMin(0);
  status.ProgressBar1.SetMax(std::max(rec.Nx, 1));
  status.ProgressBar1.SetStep(10);
  status.ProgressBar1.SetPosition(0);
  status.Show();
  // Whoever called, the window is not taken away under the raster.
  const platform::TWindowRunGuard run(window);
  // Messages run during the raster; the disabled window keeps the user from changing the model or
  // starting something else meanwhile.
  if (window) window->setEnabled(false);
  // The raster writes through the header globals (a profile's format and
  // header, its trace header): what other windows do with them while
  // messages run between columns does not reach it.
  const auto pump = [&status] {
    const THeaderGlobals header = Header;
    const TTraceHeaderRecord trace = TraceIo.TraceHeader();
    status.ProcessMessages();
    Header = header;
    TraceIo.TraceHeader() = trace;
  };
  // The wrapper below needs the generator as it was; calling through o would make it call itself.
  const auto generate = o.GenerateFluctuations;
  o.GenerateFluctuations = [&status, generate, rastering, pump](const TModelLayerRecord& l, int n, int nx, int nz,
                                                                int ny, float dz, float dx) {
    status.Memo1.SetStrings(0, "generate statistical fluctuations");
    status.WriteCounterLine("random layer " + std::to_string(n));
    pump();
    // The medium lets messages run for its Cancel; they keep the header
    // the raster writes through, as the pump does.
    const auto poll = status.OnPoll;
    // An unset poll is left unset, as wrapping it would end in a call of an empty function.
    if (poll)
      status.OnPoll = [poll] {
        const THeaderGlobals header = Header;
        const TTraceHeaderRecord trace = TraceIo.TraceHeader();
        poll();
        Header = header;
        TraceIo.TraceHeader() = trace;
      };
    const bool ok = generate(l, n, nx, nz, ny, dz, dx);
    // Put back after each layer; otherwise every further random layer would wrap the wrapper of
    // the one before.
    status.OnPoll = poll;
    status.Memo1.SetStrings(0, rastering);
    return ok;
  };
  // With Ny 4 there are five slices, so slice index 0 shows as "slice 1 of 5: " and the counter
  // line reads "slice 1 of 5: 20 of 100".
  const std::string slice =
      rec.Ny > 0 ? "slice " + std::to_string(o.SliceIndex + 1) + " of " + std::to_string(rec.Ny + 1) + ": " : "";
  // Called as the columns advance. The pump inside lets the Cancel button work, and the returned
  // flag carries the request to the rasterizer. The counts are held at 1 or more so the bar has a
  // range.
  o.Progress = [&status, pump, slice](int column, int count) {
    status.ProgressBar1.SetMax(std::max(count, 1));
    status.ProgressBar1.SetPosition(column);
    status.WriteCounterLine(slice + std::to_string(column) + " of " + std::to_string(count));
    pump();
    return status.CancelRequested;
  };
  const TRasterizeResult r = RasterizeActualModel(model, name, rec, o, {}, session);
  if (window) window->setEnabled(true);
  // Between the slices of a 3D raster the status window and its flag stay. The caller therefore
  // has to set LastCall on the final slice, or the next raster would be taken for a continuation.
  if (o.LastCall || r.Failed) {
    status.Close();
    RasterShowsStatus = false;
  }
  // A Cancel the raster acted on is used up.
  if (r.Failed) status.CancelRequested = false;
  return r;
}

// Writes the parameter file and then the FD raster files of the shown range under this name. False
// means nothing usable was produced, and callers stop there.
bool TModellingRasterCommands::RasterModelIntoFDFiles(const std::string& name) {
  TModelRecord& model = EnsureModelData();
  TFDParameterRecord rec = DisplayRangeRecord(model, EditValue(DeltaXEdit, ModelParameters.DeltaX), FD3DCheckBox->isChecked());
  // Written as a negated test so that an increment that is not a number is refused along with 0
  // and negative ones.
  if (!(rec.DeltaX > 0)) {
    platform::ShowError("space increment <= 0");
    return false;
  }
  bool failed = false;
  WriteFDParameterFile(rec, name, FD3DCheckBox->isChecked(), {}, failed);
  if (failed) return false;
  TRasterizeOptions o;
  o.Frequency = EditValue(NomFrequencyEdit, ModellingEditor(form_)->ModelNominalFrequency);
  o.WriteCommunicationFile = form_->FDButton->isChecked();
  TRasterizeSession session;
  return !RasterWindowModel(form_, model, name, rec, o, session).Failed;
}

void TModellingRasterCommands::ExportRasterClick() {
  const std::string name = ModelName(form_);
  if (name.empty()) {
    platform::ShowError("no original modelname entered");
    return;
  }
  if (!form_->TakeOverPanelValues()) return;
  // With the raster box off, the .FDP file already in the project is exported as it stands.
  if (CheckDoRaster->isChecked() && !RasterModelIntoFDFiles(name)) return;
  if (ExportFDRasterToAscii(Project("MODEL/" + name + ".FDP")))
    platform::ShowInformation("output on file " + Project("ASCII/" + Upper(name) + ".ras"));
}

void TModellingRasterCommands::ImportRasterClick() {
  if (!form_->TakeOverPanelValues()) return;
  // Has to come before DisplayRangeRecord, which takes the range of the import from the current
  // zoom.
  form_->ResetPlotButtonClick();
  const std::string name = ModelName(form_);
  TModelRecord& model = EnsureModelData();
  TFDParameterRecord rec = DisplayRangeRecord(model, EditValue(DeltaXEdit, ModelParameters.DeltaX), FD3DCheckBox->isChecked());
  if (!(rec.DeltaX > 0)) {
    platform::ShowError("space increment <= 0");
    return;
  }
  if (name.empty()) {
    platform::ShowError("no original modelname entered");
    return;
  }
  DialogFiles.clear();
  const int result = platform::Dialogs::RunModal("ModellingRasterImportDialog", [&] {
    QFileDialog dialog(form_, "import FD-raster file", platform::PathToQString(Project("ascii") + "/"));
    dialog.setNameFilters(platform::FileDialogNameFilters("ascii raster-file(*.ras)|*.ras"));
    dialog.setDefaultSuffix("ras");
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return static_cast<int>(platform::mrCancel);
    DialogFiles = {platform::QStringToPath(dialog.selectedFiles().front())};
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || DialogFiles.empty()) return;
  // The global parameters change only after a file has been chosen, so a cancelled dialog leaves
  // them as they were.
  ModelParameters = rec;
  bool failed = false;
  // The parameter file goes first, so an import starts only when the description of its grid could
  // be written.
  WriteFDParameterFile(ModelParameters, name, FD3DCheckBox->isChecked(), {}, failed);
  if (failed) return;
  if (!ImportFDRasterFromAscii(DialogFiles.front(), Project("MODEL/" + name + ".FDP"), ModelParameters)) return;
  // Follows the korvex rasterfile box. The raster type picks the file to convert: index 0 reads
  // .FDP, 1 .FDS and 2 .FDD.
  if (ImportAsDataFile) {
    static const char* const ext[3] = {".FDP", ".FDS", ".FDD"};
    TRasterValueNaming naming{RasterParameterIndex, model.WaveCode, "m"};
    ConvertRasterFileToDataFile(Project("MODEL/" + name + ext[std::clamp(RasterParameterIndex, 0, 2)]),
                                Project("ROHDATA/" + name + ".DAT"), 1, FD3DCheckBox->isChecked(), naming);
  }
}

void TModellingRasterCommands::exportKorvexwrasterfiles1Click() {
  platform::RunOwnedModal("DataExportForm", new TDataExportForm(form_));
}

void TModellingRasterCommands::CheckDoRasterClick() {
  // Whichever box was clicked, the FD panel's box is what is kept.
  Settings.Modelling.DoFDRasterCheck = CheckDoRaster->isChecked();
}

void TModellingRasterCommands::FD3DCheckBoxClick() {
  // Switching 3D on or off both turn the raster box on. The handler is called by hand because
  // setChecked emits no click, and without it the setting would not be kept.
  CheckDoRaster->setChecked(true);
  CheckDoRasterClick();
  ShowCriticalFDValues();
}

// Collects the model files that form the cuts of a 3D raster. The given list receives the actual
// model first and then the chosen files in the dialog's order.
void TModellingRasterCommands::FD3DLoadModelsClick(QListWidget* list) {
  DialogFiles.clear();
  const int result = platform::Dialogs::RunModal("ModellingCutsDialog", [&] {
    QFileDialog dialog(form_, "open", platform::PathToQString(Project("model") + "/"));
    dialog.setNameFilters(platform::FileDialogNameFilters("model datafiles(*.dat,*.MOD)|*.dat;*.mod"));
    dialog.setDefaultSuffix("MOD");
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) DialogFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || DialogFiles.empty()) return;
  // A new set of cuts replaces the cuts of every 3D raster of the window.
  for (const char* name : {"FD3DListBox", "Ray3DListBox"})
    if (auto* l = form_->findChild<QListWidget*>(name)) l->clear();
  // The list keeps the chosen cuts as bare names, so they can only be found again if they lie in
  // the actual model's folder.
  const std::string folder = platform::ExtractFileDir(Modelling.ModelFileName);
  for (const std::string& f : DialogFiles)
    if (folder.empty() || !platform::SamePath(platform::ExtractFileDir(f), folder)) {
      platform::ShowError("file path must be identical to that of the actual model");
      DialogFiles.clear();
      return;
    }
  list->addItem(platform::PathToQString(Modelling.ModelFileName));
  for (const std::string& f : DialogFiles) list->addItem(platform::PathToQString(Upper(platform::ExtractFileName(f))));
  DialogFiles.clear();
}

// Works out the critical increments for the velocities now in the model and writes them into the
// three labels. It calculates on a copy, so typing in the edits does not touch ModelParameters.
void TModellingRasterCommands::ShowCriticalFDValues() {
  const TModelRecord& model = EnsureModelData();
  TFDParameterRecord rec = ModelParameters;
  rec.WaveCode = model.WaveCode;
  rec.DimensionCode = FD3DCheckBox->isChecked() ? 11 : 1;
  const float dx = EditValue(DeltaXEdit, ModelParameters.DeltaX);
  // Signal type 7 takes its frequency from the stored parameters; the other types use the nominal
  // frequency in the edit, or the editor's last value while the text is no number.
  const float f = rec.SignalType == 7 ? rec.MaxFrequency
                                      : EditValue(NomFrequencyEdit, ModellingEditor(form_)->ModelNominalFrequency);
  const TModelParameterRange range = GetModelParameterRange(model, rec.WaveCode);
  // Limits of 1e9 and above, or -1e9 and below, mean that the search found no velocity; 0 is
  // passed on instead of such a huge number.
  const float vMin = range.VMin < 1e9f ? range.VMin : 0, vMax = range.VMax > -1e9f ? range.VMax : 0;
  float dxCrit = 0, dtCrit = 0, lengthMax = 0;
  ComputeDeltaXCrit(dxCrit, dtCrit, vMin, vMax, f, lengthMax, rec);
  // Uses the increment typed in the edit, not the critical one, so the last label shows the time
  // step that goes with the user's own dx.
  const float dtForDx = ComputeDeltaTCrit(dx, vMax, rec);
  DXCrit->setText(platform::AnsiToQString("deltaX crit.: " + platform::FormatGeneral(dxCrit, 7)));
  DTCrit->setText(platform::AnsiToQString("deltaT crit.: " + platform::FormatGeneral(dtCrit, 7)));
  DTForDXCrit->setText(platform::AnsiToQString("dt: " + platform::FormatGeneral(dtForDx, 4) + " for dx " +
                                                        platform::FormatGeneral(dx, 4)));
}
