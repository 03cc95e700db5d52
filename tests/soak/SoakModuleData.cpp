/*
 * Fills the module windows with small, made-up data by way of the windows' own load paths.
 * LoadIntoModuleWindows points the project at the soak's folder, makes the subfolders and then
 * runs one loader after another. Most loaders write their files first, set or queue the answers
 * the window's file dialog will need, and then press the real button or menu item. Each returns a
 * line of text, also when its window or its data is missing, so a failed load shows up in the
 * record and does not end the run. The loaders share global state (Settings, Header, CmpSorting,
 * ImportSettings), so their order and the settings made before them matter.
 */
#include "SoakModuleData.h"

#include "exchange/ImportConversion.h"
#include "interpretation/PickFiles.h"
#include "model/HeaderGlobals.h"
#include "model/ModelParameters.h"
#include "model/Settings.h"
#include "modelling/ModelFiles.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "refraction/TwoLayerModel.h"
#include "support/SyntheticProfile.h"
#include "velocity/CmpSorting.h"
#include "volume3d/Volume3DFixture.h"
#include "volume3d/Volume3DState.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/shell/ControlBinding.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/fixedarray/Kor3DScanForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/modelling/ModellingWindowTestSupport.h"
#include "windows/refraction/TravelTimeAnalysisForm.h"
#include "windows/shell/MainWindow.h"
#include "windows/velocity/KorNmoForm.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace soakdata {
namespace {

namespace fs = std::filesystem;
using platform::Dialogs;

// A CMP ensemble of 12 traces at offsets 25 .. 300 m, 4 ms, spikes on the
// hyperbolae of two reflectors, with the velocity model beside it.
std::string WriteEnsemble(const std::string& folder, const std::string& name) {
  testsupport::TSyntheticProfile p;
  p.Folder = folder;
  p.Name = name + ".DAT";
  p.Traces = 12;
  p.Samples = 151;
  p.TraceIncrement = 25;
  p.TimeIncrement = 4;
  // The sample index counts from 1 at time 0, hence the + 1, and the velocities are in m/ms to go
  // with times in ms. For t = 4 (x = 100 m), t0 = 200 and v = 1.5 the time is sqrt(40000 + 4444) =
  // 210.8 ms, which is 52.7 samples, rounded to 53, so the spike is at i = 54. The latest spike (t
  // = 12, second reflector, 433 ms) is at i = 109, well inside the 151 samples.
  p.Sample = [](int t, int i) {
    const double x = 25.0 * t;
    float s = 0;
    for (const auto& [t0, v] : {std::pair{200.0, 1.5}, std::pair{400.0, 1.8}})
      if (i == static_cast<int>(std::lround(std::sqrt(t0 * t0 + x * x / (v * v)) / 4)) + 1) s = 1;
    return s;
  };
  p.Parameters = [] {
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
    Header.ShotPosition = -25;
  };
  const std::string file = testsupport::WriteSyntheticProfile(p);
  // The first column repeats at 250 and at 500, which makes the velocity jump there (1500 to 2000,
  // 2000 to 2500) and not ramp. The stream is a temporary, so the file is flushed and closed by
  // the end of this statement.
  std::ofstream(folder + "/" + name + ".VEL")
      << "two layers\nsoak\n0 0\n0 1500\n250 1500\n250 2000\n500 2000\n500 2500\n1000 2500\n";
  return file;
}

std::string Velocity(testsupport::ShellEnvironment& env) {
  TKorNmoForm* form = Windows.KorNmoForm;
  if (!form) return "velocity window: not in this layout";
  const std::string folder = env.File("ROHDATA");
  std::vector<std::string> names;
  for (const char* n : {"CMP_0001", "CMP_0002", "CMP_0003"}) {
    WriteEnsemble(folder, n);
    names.emplace_back(n);
  }
  // The 2D window's road after a CMP sorting: the window shown with the
  // ensembles of the line waiting, the first one loaded.
  CmpSorting.EnsembleFiles = names;
  form->show();
  form->FormShow(true);
  // Its open dialogs answer with the first ensemble.
  form->DialogFiles = {folder + "/CMP_0001.DAT"};
  // The name is read from the global header as it stands after FormShow, not from the list built
  // above.
  return "velocity window: CMP line of 3 ensembles, loaded " + Header.DataFileNames[8];
}

// Two layers over 0..100 x 0..50 m, the boundary at 25 m, with the FD record
// of a small acoustic run (raster increment 2.5 m).
std::string Modelling(testsupport::ShellEnvironment& env) {
  TModellingForm* form = Windows.ModellingForm;
  if (!form) return "modelling window: not in this layout";
  platform::CreateDirectories(env.File("MODEL"));
  auto m = NewModelRecord();
  m->XMax = 100, m->ZMax = 50, m->WaveCode = 11;
  // Layers and points are filled from index 1. Point 1 lies at X = 0 and point 2 at X = 100, so
  // each layer's upper edge spans the model up to XMax; Count has to agree with the two points
  // written.
  for (int l = 1; l <= 2; ++l) {
    for (int i = 1; i <= 2; ++i) {
      TModelPointRecord& p = Pt(m->Layers[l], i);
      p.X = 100.0f * static_cast<float>(i - 1), p.Z = l == 1 ? 0.0f : 25.0f;
      p.Par[0] = l == 1 ? 1000.0f : 2500.0f, p.Par[1] = 0, p.Par[2] = 1;
    }
    m->Layers[l].Count = 2;
  }
  TFDParameterRecord fd;
  fd.DeltaX = 2.5f, fd.DeltaT = 0.5f, fd.SignalPeriod = 10, fd.SignalType = 2;
  fd.BoundaryCondition = 1, fd.OutputType = 3, fd.XZScaling = 20, fd.TimeScaling = 1;
  fd.Excitation[0] = 1;
  const std::string file = env.File("MODEL/soak.MOD");
  if (!SaveModelFile(file, *m, fd, false)) return "modelling window: the model could not be written";
  // The FD program lies in the program folder, as in an installation.
  Settings.ProgramDirectory = env.Program();
  // With an error code the copy does not throw. A program already there from an earlier call is
  // skipped without an error, while a missing one only adds a note to the returned line, and the
  // model is loaded all the same.
  std::error_code ec;
  fs::copy_file(std::string(KORVEX_BINARY_DIR) + "/korvexfd", env.File("korvexfd"),
                fs::copy_options::skip_existing, ec);
  form->show();
  modellingtest::LoadModelFile(form, file, "soak");
  form->DialogFile = file;
  // The model rastered under its layers ("fill"), then left up again so
  // that the steps find it either way.
  std::string raster = "no raster";
  if (TModellingRasterCommands* rc = form->RasterCommands) {
    QTest::mouseClick(rc->FillButton, Qt::LeftButton);
    // An empty raster name after the click means the fill made none; the text of the last dialog
    // is then reported as the reason.
    raster = rc->AdditionalRasterFileName.empty() ? "no raster (" + Dialogs::LastText() + ")"
                                                  : "raster " + rc->AdditionalRasterFileName;
    rc->DialogFiles = {rc->AdditionalRasterFileName};
  }
  return "modelling window: " + file + " with " + raster + (ec ? ", no FD program" : "");
}

std::string TravelTimes(testsupport::ShellEnvironment& env) {
  TTravelTimeAnalysisForm* form = Windows.TravelTimeAnalysisForm;
  if (!form) return "travel-time window: not in this layout";
  platform::CreateDirectories(env.File("LINEDATA"));
  std::int32_t n = 0;
  TotalLineGraphRecord set = twolayer::Picks(n, true);
  // Starts as true, so the picks count as unwritten unless WritePickFile clears it.
  bool error = true;
  WritePickFile(n, set, error, "soakpicks");
  if (error) return "travel-time window: the picks could not be written";
  const std::string file = env.File("LINEDATA/soakpicks.PCK");
  form->show();
  form->DialogFiles = {file};
  form->DialogFilterIndex = 1;
  // The answer has to be queued before the click, because the click opens the dialog; the file it
  // yields is the one put into DialogFiles.
  Dialogs::QueueModal("TravelTimeOpenDialog", [] { return static_cast<int>(platform::mrOk); });
  QTest::mouseClick(form->LoadButton, Qt::LeftButton);
  return "travel-time window: " + std::to_string(n) + " picks of " + file;
}

std::string Volume(testsupport::ShellEnvironment& env) {
  TKor3DAnalysis* w = Windows.Kor3DAnalysis;
  if (!w) return "3D window: not in this layout";
  volume3dtest::T3DFile cube;
  cube.Folder = env.File("ROHDATA");
  cube.Name = "SOAKCUBE.DAT";
  cube.Lines = {8, 8, 8, 8, 8, 8};
  cube.Samples = 32;
  // A fixed pattern of whole numbers from -14 to 14, the same on every run: l = 2, t = 3, k = 4
  // gives 59 % 29 - 14 = -13.
  cube.Sample = [](int l, int t, int k) { return static_cast<float>(((l * 13 + t * 7 + k * 3) % 29) - 14); };
  const std::string file = volume3dtest::Write3DFile(cube);
  w->show();
  w->OpenDialogFiles = {file};
  Dialogs::QueueModal("OpenFileDialog1", [] { return static_cast<int>(platform::mrOk); });
  w->rohdata1->trigger();
  return "3D window: " + file +
         (Volume3DState.Volume3DInRam[0] ? " loaded" : " not loaded: " + Dialogs::LastText());
}

std::string FixedArray() {
  TFixedArray3D_Form* v = Windows.FixedArray3D_Form;
  if (!v) return "fixed-array viewer: not in this layout";
  // The walk loaded its line set and hid the viewer.
  v->show();
  return "fixed-array viewer: the walk's " + std::to_string(v->DialogFiles.size()) + " lines";
}

std::string Scans(testsupport::ShellEnvironment& env) {
  // The scan window is made by the menu item below, so the item's visibility, not a window
  // pointer, tells whether the layout has the tool.
  if (!Windows.KorvexWin->Scan3D1->isVisible()) return "scan tool: not in this layout";
  // Two parallel surveys (x- and y-scans), written by segyio.
  const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/fixedarray/scan3d_check.py";
  const fs::path folder = env.File("SCANS");
  fs::create_directories(folder);
  // A missing interpreter, a missing module and a failing script all give a nonzero status, and
  // the tool is then left unopened.
  if (std::system(
          ("/usr/bin/python3 " + script + " crossing " + folder.string() + " >/dev/null 2>&1").c_str()) != 0)
    return "scan tool: no scans (/usr/bin/python3 with numpy, scipy and segyio needed)";
  Settings.ProgramDataDirectory = env.Program();
  Windows.KorvexWin->Scan3D1->trigger();
  TKor3DScanForm* form = Windows.Kor3DScanForm;
  TKor3DScanPanel* p = form ? Kor3DScanPanelOf(form) : nullptr;
  if (!p) return "scan tool: not made";
  // SEG-Y numbers are big-endian, so a little-endian machine has to swap both headers and samples.
  ImportSettings.SwapHeaderBytes = ImportSettings.SwapDataBytes = true;
  const auto choose = [](TImportRadioGroup* group, const char* text) {
    // The click goes near the left edge because a radio button reacts only on its indicator and
    // label, and the middle of a wide one may be empty. The caption must match exactly; without a
    // match the group keeps its choice and nothing reports it.
    for (QRadioButton* b : group->findChildren<QRadioButton*>())
      if (b->text() == text) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  };
  choose(p->DataFormatRadioGroup, "segy (SGY, SEG)");
  choose(p->DataAcquisitionType, "parallel x-and parallel y-scans");
  // Both directions come to 24 traces: 4 x-scans of 6 and 6 y-scans of 4.
  p->NumberXScanEdit->setValue(4);
  p->TracesXScanEdit->setValue(6);
  p->NumberYScanEdit->setValue(6);
  p->TracesYScanEdit->setValue(4);
  p->FileNameEdit->setText("soakscan");
  p->DialogFiles = {(folder / "A_XSCANS.sgy").string(), (folder / "B_YSCANS.sgy").string()};
  return "scan tool: parallel x- and y-scans " + p->DialogFiles[0] + ", " + p->DialogFiles[1];
}

} // namespace

std::vector<std::string> LoadIntoModuleWindows(testsupport::ShellEnvironment& env, bool onlyNew) {
  // The windows the data went into last (a closed module window is freed,
  // and the one the main window makes again starts empty).
  static QPointer<QWidget> velocity, modelling, travelTimes, volume, fixedArray, scans;
  // Decides whether a window gets data and remembers it. A full load always says yes, even for a
  // null window, so that its loader can report it missing. With onlyNew a null window or the one
  // remembered is passed over. A deleted window clears its QPointer, so a new one counts as new
  // even at the same address. The window is remembered before its loader runs, so a failed load is
  // not tried again on it by later onlyNew calls.
  const auto due = [onlyNew](QPointer<QWidget>& last, QWidget* now) {
    if (onlyNew && (!now || now == last)) return false;
    last = now;
    return true;
  };
  Settings.ProjectDirectory = env.Program();
  // The loaders write straight into these folders; making one that exists already does nothing, so
  // repeated calls are fine.
  for (const char* f : {"ROHDATA", "PROCDATA", "LINEDATA", "MODEL", "ASCII"})
    fs::create_directories(env.File(f));
  std::vector<std::string> loaded;
  if (due(velocity, Windows.KorNmoForm)) loaded.push_back(Velocity(env));
  // Events left over from one load are handled before the next loader changes the shared globals.
  QApplication::processEvents();
  if (due(modelling, Windows.ModellingForm)) loaded.push_back(Modelling(env));
  QApplication::processEvents();
  if (due(travelTimes, Windows.TravelTimeAnalysisForm)) loaded.push_back(TravelTimes(env));
  QApplication::processEvents();
  if (due(volume, Windows.Kor3DAnalysis)) loaded.push_back(Volume(env));
  QApplication::processEvents();
  if (!onlyNew) loaded.push_back(FixedArray());
  if (!onlyNew) loaded.push_back(Scans(env));
  QApplication::processEvents();
  return loaded;
}

} // namespace soakdata
