// The travel-time menu of the modelling window (part of the ray panel's
// object): loading measured and computed travel times, their display
// switches, the difference statistics, the exchange of x and y, the ASCII
// exports and the pick file from the model.
#include "windows/modelling/ModellingRayPanel.h"

#include "base/ShortString.h"
#include "datafile/UnitFactors.h"
#include "interpretation/PickExportsAscii.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickReading.h"
#include "model/FDParameterFile.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelRasterizer.h"
#include "modelling/ModelRecord.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/OwnedModalRun.h"
#include "refraction/TravelTimeSets.h"
#include "traveltimes/TravelTimeComparison.h"
#include "traveltimes/TravelTimeDisplay.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/modelling/ModellingTravelTimeImage.h"
#include "windows/shell/InputQueryForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QPushButton>
#include <QButtonGroup>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QComboBox>

#include <algorithm>

namespace {

std::string Project(const std::string& tail) { return platform::JoinPath(Settings.ProjectDirectory, tail); }

// The file name without folder and extension, in capitals, so files that differ only in folder,
// extension or case give the same name. The lambda takes unsigned char because toupper is
// undefined for the negative values that bytes above 127 have as plain char.
std::string UpperName(const std::string& path) {
  std::string n = platform::ExtractFileName(path);
  const std::string ext = platform::ExtractFileExt(n);
  n = n.substr(0, n.size() - ext.size());
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::toupper(c); });
  return n;
}

// The menu owns the action it returns. Qt flips a checkable item before it emits triggered, so a
// handler of such an item already sees the new tick.
QAction* Item(QMenu* menu, const char* name, const char* text, bool checkable = false) {
  QAction* a = menu->addAction(text);
  a->setObjectName(name);
  a->setCheckable(checkable);
  return a;
}

} // namespace

// Needs the form's main menu to exist. The connections take the panel as their context object, so
// they end with it.
void TModellingRayPanel::BuildTravelTimeMenu() {
  QMenu* m = form_->MainMenu->addMenu("&traveltimes");
  m->setObjectName("traveltimes1");
  loadtraveltimes1 = Item(m, "loadtraveltimes1", "load &data traveltimes");
  loadcalctraveltimes1 = Item(m, "loadcalctraveltimes1", "load &calc.traveltimes");
  m->addSeparator();
  datatraveltimes1 = Item(m, "datatraveltimes1", "&data traveltimes", true);
  calctraveltimes1 = Item(m, "calctraveltimes1", "&calc. traveltimes", true);
  calcrays1 = Item(m, "calcrays1", "calc. ra&ys", true);
  Resettraveltimesrays1 = Item(m, "Resettraveltimesrays1", "Reset &traveltimes/rays");
  m->addSeparator();
  differencesprojection1 = Item(m, "differencesprojection1", "calculate traveltime &differences using actual coord.projection", true);
  differencesall1 = Item(m, "differencesall1", "calculate traveltime differences using all coordinates", true);
  m->addSeparator();
  exchangexycoordinatesfromdatatraveltimes1 =
      Item(m, "exchangexycoordinatesfromdatatraveltimes1", "exchange x-y coordinates from datatraveltimes");
  exportcalctraveltimestoASCII1 = Item(m, "exportcalctraveltimestoASCII1", "export calc.traveltimes to ASCII");
  // Stays off until a load leaves at least one calculated pick. The data export has no such switch
  // and relies on the count check in ExportTravelTimes.
  exportcalctraveltimestoASCII1->setEnabled(false);
  exportdatatraveltimestoASCII1 = Item(m, "exportdatatraveltimestoASCII1", "export data traveltimes to ASCII");
  generatepickfile1 = Item(m, "generatepickfile1", "generate &pickfile (2-way traveltimes)");
  generatepickfile2 = Item(m, "generatepickfile2", "generate &pickfile (depths)");

  connect(loadtraveltimes1, &QAction::triggered, this, [this] { loadtraveltimes1Click(true); });
  connect(loadcalctraveltimes1, &QAction::triggered, this, [this] { loadtraveltimes1Click(false); });
  // The display switches are read by the travel-time image
  // (ModellingTravelTimeImage), which connects them.
  connect(Resettraveltimesrays1, &QAction::triggered, this, [this] {
    // Only the ticks go; the loaded picks stay in memory and can be shown again. setChecked emits
    // toggled where a state really changes, but not triggered.
    for (QAction* a : {calctraveltimes1, datatraveltimes1, calcrays1}) a->setChecked(false);
  });
  connect(differencesprojection1, &QAction::triggered, this, [this] { DifferencesClick(false); });
  connect(differencesall1, &QAction::triggered, this, [this] { DifferencesClick(true); });
  connect(exchangexycoordinatesfromdatatraveltimes1, &QAction::triggered, this, [this] {
    // Picks are counted from 1, up to what UsablePickCount allows for the set. The exchange works
    // in place, so choosing the item twice restores the coordinates.
    for (std::int32_t i = 1; i <= UsablePickCount(DataTravelTimes, DataTravelTimeCount); ++i) {
      TPickRecord& p = PickAt(DataTravelTimes, i);
      // Both x values are saved before y overwrites them. A float survives the way through double
      // unchanged, so the casts back lose nothing.
      const double sx = p.ShotX, rx = p.RecX;
      p.ShotX = p.ShotY, p.ShotY = static_cast<float>(sx);
      p.RecX = p.RecY, p.RecY = static_cast<float>(rx);
    }
  });
  connect(exportcalctraveltimestoASCII1, &QAction::triggered, this, [this] { ExportTravelTimes(false); });
  connect(exportdatatraveltimestoASCII1, &QAction::triggered, this, [this] { ExportTravelTimes(true); });
  connect(generatepickfile1, &QAction::triggered, this, [this] { GeneratePickFile(false); });
  connect(generatepickfile2, &QAction::triggered, this, [this] { GeneratePickFile(true); });
}

// Loads one or more files into the measured or the calculated set. The order matters: the unit
// must be known before the times are scaled, and the heights are turned into depths before the
// redraw at the end. Cancel leaves both sets as they were.
void TModellingRayPanel::loadtraveltimes1Click(bool data) {
  DialogFiles.clear();
  DialogFilterIndex = 1;
  const std::string filter = data ? "pick data (*.PCK,*.TRV)|*.PCK;*.TRV|ASCII-2Colums (*.*)|*.*|Tomo-3D-coordinates "
                                    "(*.*)|*.*|Tomo-2D-coordinates (*.*)|*.*|Shot-Rec.Matrix (*.*)|*.*"
                                  : "pick data (*.PCK,*.TRV)|*.PCK;*.TRV";
  const int result = platform::Dialogs::RunModal("ModellingTravelTimeDialog", [&] {
    QFileDialog dialog(form_, "open", platform::PathToQString(Project("LINEDATA")));
    const QStringList filters = platform::FileDialogNameFilters(filter);
    dialog.setNameFilters(filters);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) DialogFiles.push_back(platform::QStringToPath(f));
    // Filters are counted from 1: 1 is the pick files, 2 to 5 are the ASCII formats offered for
    // data only. The tests on DialogFilterIndex below depend on the order of the filter text.
    DialogFilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || DialogFiles.empty()) return;
  TotalLineGraphRecord& set = data ? DataTravelTimes : CalculatedTravelTimes;
  std::int32_t& count = data ? DataTravelTimeCount : CalculatedTravelTimeCount;
  std::string unit = set.LineGraphHeader.TimeDimension[0] ? PickSetTimeDimension(set.LineGraphHeader) : "";
  // The ASCII formats get their unit here, not from the reader: wave codes above 9 are asked for,
  // the others are taken as ns.
  if (data && DialogFilterIndex >= 2) {
    if (EnsureModelData().WaveCode > 9) {
      // ASCII times of a seismic model: "ms" or "µs".
      auto* q = new TInputQueryForm(form_);
      q->ModellingDataPicksTimeDimension->show();
      q->RadioModellingDataPicksTimeDimension->button(1)->setChecked(true);
      // The preset of the variable and that of the button agree. The escape ends before the "s",
      // which is no hexadecimal digit, and the same single byte is compared again below, so the
      // spelling must stay the same in each place.
      unit = "\xB5s";
      platform::RunOwnedModal(q, [q] { return q->ShowModal(); }, [q, &unit] {
        unit = q->RadioModellingDataPicksTimeDimension->checkedId() == 1 ? "\xB5s" : "ms";
      });
    } else {
      unit = "ns";
    }
  }
  // One set and one count go through all the calls; k == 0 sets the first file apart from those
  // after it.
  for (std::size_t k = 0; k < DialogFiles.size(); ++k) {
    bool error = false;
    ReadPickFile(count, set, error, DialogFiles[k], k == 0, false, false, DialogFilterIndex, false);
  }
  // Written after the reading and before PickSetTimeDimension looks at the header, since the
  // scaling of the times follows from this text.
  if (data && DialogFilterIndex >= 2) StoreShortString(set.LineGraphHeader.TimeDimension, 20, unit);
  SortTravelTimesByShotAndReceiver(set, count, Settings.Dialog.ModUseShotForTravelTimeDiscrimation,
                                   SecCoordBox->currentIndex() == 1, Settings.Dialog.ModUseCodeForTravelTimeDiscrimation);
  (data ? datatraveltimes1 : calctraveltimes1)->setChecked(true);
  // Times in the set's sub-unit become the main unit.
  Header.TimeDimension = PickSetTimeDimension(set.LineGraphHeader);
  // The function takes no argument, so Header.TimeDimension must already hold the unit of the set
  // just read. With a factor of 0.001, for instance, 2500 µs become 2.5 ms.
  const float f = GetSubUnitTimeFactor();
  for (std::int32_t i = 1; i <= UsablePickCount(set, count); ++i) PickAt(set, i).Time *= f;
  // The name follows the scaled values, so this must come after the factor was fetched. Other
  // units keep their name.
  if (Header.TimeDimension == "\xB5s") Header.TimeDimension = "ms";
  if (Header.TimeDimension == "ps") Header.TimeDimension = "ns";
  // The list is replaced by the names of this load, ordered without regard to folder or case.
  // Names that compare equal are also stored as equal text, so their order among themselves does
  // not matter.
  if (!data) {
    std::vector<std::string> names = DialogFiles;
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return UpperName(a) < UpperName(b);
    });
    MultiFileList.clear();
    for (const std::string& n : names) MultiFileList.push_back(UpperName(n));
  }
  // Heights become depths below the altitude reference: with a reference of 100, a shot at 95 gets
  // 5. The second coordinate is z when the box is at index 1, else y.
  if (data && EnsureModelData().Altitude) {
    const bool z = SecCoordBox->currentIndex() == 1;
    bool any = false;
    for (std::int32_t i = 1; i <= UsablePickCount(set, count); ++i) {
      const TPickRecord& p = PickAt(set, i);
      any |= (z ? p.ShotZ != 0 || p.RecZ != 0 : p.ShotY != 0 || p.RecY != 0);
    }
    const double ref = EnsureModelData().AltitudeReference;
    // A set whose second coordinates are all zero carries no heights and is left alone; turning it
    // would put each pick at the depth of the reference. One value other than zero is enough to
    // turn the whole set, its zeros included.
    if (any)
      for (std::int32_t i = 1; i <= UsablePickCount(set, count); ++i) {
        TPickRecord& p = PickAt(set, i);
        (z ? p.ShotZ : p.ShotY) = ref - (z ? p.ShotZ : p.ShotY);
        (z ? p.RecZ : p.RecY) = ref - (z ? p.RecZ : p.RecY);
      }
  }
  // Format 4 is the 2D coordinate file. The box is changed only now because the sorting and the
  // height conversion above read it.
  if (form_->RayButton->isChecked() && SecCoordBox->currentIndex() == 1 && DialogFilterIndex == 4)
    SecCoordBox->setCurrentIndex(0);
  // Follows the calculated set even when data were loaded.
  exportcalctraveltimestoASCII1->setEnabled(CalculatedTravelTimeCount >= 1);
  // New calculated times come with other ray files, so the kept rays must be dropped before the
  // redraw that ends this method.
  if (!data) form_->TravelTimes->InvalidateRays();
  form_->TravelTimes->TakePlotVelocityForReduction();
  form_->ResetPlotButtonClick();
}

// The image has to run first, since it writes the statistics that are copied here. At most four
// lines are kept: six become four, two stay two.
void TModellingRayPanel::DifferencesClick(bool all) {
  form_->TravelTimes->DifferencesClick(all);
  DifferenceLines = form_->TravelTimes->StatisticsLines;
  DifferenceLines.resize(std::min<std::size_t>(DifferenceLines.size(), 4));
}

// Does nothing for an empty set, and asks for a name only once there is something to write. Cancel
// and an empty name both end it.
void TModellingRayPanel::ExportTravelTimes(bool data) {
  TotalLineGraphRecord& set = data ? DataTravelTimes : CalculatedTravelTimes;
  const std::int32_t count = UsablePickCount(set, data ? DataTravelTimeCount : CalculatedTravelTimeCount);
  if (count < 1) return;
  const std::optional<std::string> name = platform::Dialogs::InputQuery("ASCII filename", "enter ASCII-filename", "");
  if (!name || name->empty()) return;
  bool error = false;
  // The typed text is reduced to a plain file name component before it is used. Both sets are
  // written in the 3D tomography format.
  ExportPicksAscii(count, set, error, platform::SafeFileNameComponent(platform::AnsiTextToPath(*name)), "", {},
                   kTomography3DFormat);
}

// Rasters the visible part of the model, reads the raster files back as picks and writes these to
// a pick file. Two names are involved: the answer names the pick file, the form's model name the
// raster files.
void TModellingRayPanel::GeneratePickFile(bool depths) {
  const std::optional<std::string> answer = platform::Dialogs::InputQuery("pickfilename", "enter pickfilename", "");
  if (!answer || answer->empty()) return;
  const std::string name = platform::SafeFileNameComponent(platform::EditPath(form_->FileNameEdit));
  if (name.empty()) {
    platform::ShowError("no original modelname entered");
    return;
  }
  // A raster of one point per pixel column of the plot: the image without
  // its left axis and the altitude axis on the right.
  const TModelImageGlobals& v = ModelImage;
  TFDParameterRecord rec;
  InitFDParameterRecord(rec);
  rec.XMin = v.ZoomXMin, rec.XMax = v.ZoomXMax, rec.ZMin = v.ZoomZMin, rec.ZMax = v.ZoomZMax;
  // An image 1000 pixels wide with a left margin of 60 and an altitude axis of 40 gives 900
  // columns.
  rec.Nx = form_->Image1.Width() - v.AltitudeAxisWidth - v.AxisMarginLeft;
  // A plot narrower than its margins has no columns: no pick file.
  if (rec.Nx < 1 || !(rec.XMax > rec.XMin) || !(rec.ZMax > rec.ZMin)) return;
  // One step serves both directions, so the cells are square. The width is split into Nx + 1
  // parts: 899 columns over 90 m give a step of 0.1 m.
  rec.DeltaX = rec.DeltaZ = (rec.XMax - rec.XMin) / static_cast<float>(rec.Nx + 1);
  rec.Nz = platform::Round32Plus((rec.ZMax - rec.ZMin) / rec.DeltaX, -1);
  rec.Ny = 0;
  rec.WaveCode = EnsureModelData().WaveCode;
  rec.SourceType = -1;
  RayTracingType->setCurrentIndex(0);
  TRasterizeOptions o;
  o.WriteCommunicationFile = false;
  TRasterizeSession session;
  // Has to succeed before ModelPickSet, which opens the raster files by the same model name.
  if (RasterWindowModel(form_, EnsureModelData(), name, rec, o, session).Failed) return;
  std::vector<TPickRecord> picks;
  const std::string base = Project("MODEL/" + name);
  // The raster's values are those of the model's wave type.
  if (!ModelPickSet(base + ".FDP", base + ".FDI", rec.Nx, rec.Nz, rec.DeltaX, v.ZoomXMin, rec.WaveCode, depths,
                    Settings.LightVelocity, picks))
    return;
  TotalLineGraphRecord set;
  // The same limit as in loading: wave codes above 9 are in ms, the others in ns.
  StoreShortString(set.LineGraphHeader.TimeDimension, 20, rec.WaveCode > 9 ? "ms" : "ns");
  StoreShortString(set.LineGraphHeader.DistanceDimension, 20,
                   kDefaultDistanceDimensionItems[Settings.Dialog.ModDefDistDim == 1 ? 1 : 0]);
  set.LineGraphValues = std::move(picks);
  // Counted from the set, because the local vector has no dependable content after the move.
  std::int32_t count = static_cast<std::int32_t>(set.LineGraphValues.size());
  bool error = false;
  WritePickFile(count, set, error, platform::SafeFileNameComponent(platform::AnsiTextToPath(*answer)));
}
