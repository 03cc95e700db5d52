/*
 * Migrates the current picks along a borehole trajectory and keeps the grid of 400 angles that
 * goes with it. The angles exist twice, as typed text in MigrationControls.AngleCells and as
 * numbers in VMAngles, and the functions here copy them one way or the other. SaveVelmorMigration
 * ties it together: it checks the velocity, takes the cells, settles the trajectory file, writes
 * the angles beside the output and refreshes the header. Only then does it gather the run's
 * options, since these are copied from global controls, settings and header fields.
 */
#include "interpretation/PickSaveMigration.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "interpretation/BoreholeMigration.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickSaveDialog.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "datafile/ProfileRange.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <cmath>
#include <sstream>

namespace {

// The width is a minimum: 25 at width 6 gets four leading blanks, while a longer number keeps all
// its characters.
std::string Right(std::int64_t v, std::size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// Catching the conversion error per cell lets the loop in TakeAngleCells go on with the remaining
// rows.
std::int32_t CellAngle(const std::string& text) {
  try {
    return platform::Round32(TextToExtended(text));
  } catch (const EConvertError&) {
    return 0;
  }
}

std::string TypedName() {
  std::string name = platform::SafeFileNameComponent(PickSaveLink.FileName);
  RemoveFileExtension(name);
  return name;
}

// File names are appended straight to this text, so OutputPath has to bring its own closing
// separator; the fallback adds one.
std::string OutputFolder() {
  const std::string& path = PickSaveControls.Columns.OutputPath;
  return path.empty() ? platform::JoinPath(Settings.ProjectDirectory, "ASCII") + "/" : path;
}

TMigrationRun RunOptions(float velocity) {
  const TMigrationControls& c = MigrationControls;
  TMigrationRun r;
  r.Velocity = velocity;
  // Values outside 1..10 are pulled to the nearer end: 0 runs as 1 and 25 as 10.
  r.Resolution = std::clamp(c.SpinEdit1, 1, 10);
  r.Extrapolation = c.SpinEdit5;
  r.StopCriterion1 = c.SpinEdit2;
  r.MinCode = c.SpinEdit3;
  r.MaxCode = c.SpinEdit4;
  r.AllCodes = c.VMAllcode;
  r.StopCriterion2 = c.SpinEdit6;
  r.EdgePicks = c.SpinEdit8;
  r.SpreadFilter = c.CheckBox1;
  r.Projection = c.VMProjection;
  r.SwitchAngles = c.VMSwitchAngles;
  r.UseZRotation = c.VMUseRotationAroundZ;
  r.TrajectoryFile = BoreholeFileName;
  // SaveVelmorMigration builds this same path again for the cube view, so the two must change
  // together.
  r.ResampledFile = platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), "emrbohr.txt");
  r.OutputFile = MigrationOutputFile();
  r.ProfileStart = ProfileRange.ProfileStart;
  r.TraceIncrement = Header.TraceIncrement;
  r.TraceCount = Header.TraceCount;
  r.UseTraceHeaderDistances = PlotSettings.UseTraceHeaderDistances;
  r.SRDistance = Header.SRDistance;
  r.CheckDiskSpace = Settings.CheckDiskSpace;
  return r;
}

} // namespace

void FillMigrationEditsFromPicks() {
  MigrationControls.VM2VelocityEdit =
      platform::FormatGeneral(PickSets.ActualPicks.LineGraphHeader.LayerVelocity, 7);
}

void RefreshAngleCells() {
  for (std::size_t g = 1; g <= 400; ++g)
    MigrationControls.AngleCells[g] = std::to_string(VMAngles[g]);
}

// The cells are rewritten along with the numbers, otherwise the next TakeAngleCells would bring
// the old angles back.
void ResetMigrationAngles() {
  VMAngles.fill(0);
  RefreshAngleCells();
}

void TakeAngleCells() {
  for (std::size_t g = 1; g <= 400; ++g)
    VMAngles[g] = CellAngle(MigrationControls.AngleCells[g]);
}

void MarkAngleRows() {
  const std::int32_t n = UsablePickCount(PickSets.ActualPicks, PickSets.ActualPickCount);
  for (std::size_t g = 1; g <= 400; ++g) {
    const std::int64_t code = 25 * static_cast<std::int64_t>(g - 1);
    bool held = false;
    for (std::int32_t i = 1; i <= n && !held; ++i) {
      // The sign of a pick's code is ignored, and a pick marks each row whose code lies less than
      // 100 below its own. Code 130 marks the rows of 50, 75, 100 and 125: the row of 25 is 105
      // away and that of 150 lies above it.
      const std::int64_t d =
          std::llabs(static_cast<std::int64_t>(PickAt(PickSets.ActualPicks, i).Code)) - code;
      held = d >= 0 && d < 100;
    }
    MigrationControls.MarkedRows[g] = held;
  }
}

bool SaveMigrationAngles(const std::string& file) {
  TakeAngleCells();
  std::vector<std::string> lines;
  for (std::size_t g = 1; g <= 400; ++g)
    lines.push_back(Right(25 * static_cast<std::int64_t>(g - 1), 6) + Right(VMAngles[g], 6));
  return platform::WriteTextLines(file, lines);
}

bool LoadMigrationAngles(const std::string& file) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) return false;
  // The line's position alone selects the row; the code read from it is not used. Rows not reached
  // keep their earlier angles, so a file of 10 good lines changes rows 1 to 10 only.
  for (std::size_t g = 1; g <= 400 && g <= lines.size(); ++g) {
    std::istringstream in(lines[g - 1]);
    long code = 0, angle = 0;
    if (!(in >> code >> angle)) break;
    VMAngles[g] = static_cast<std::int32_t>(angle);
  }
  RefreshAngleCells();
  return true;
}

std::string MigrationAnglesFile() { return OutputFolder() + TypedName() + ".VMA"; }
std::string MigrationOutputFile() { return OutputFolder() + TypedName() + ".VMZ"; }

bool SaveVelmorMigration() {
  if (platform::MessageDlg("you want to do a migration with the actual direction settings?",
                           platform::TMsgDlgType::Warning, platform::mbYesNo) != platform::mrYes)
    return false;
  float velocity = 0;
  // Text rejected by this test leaves the velocity at 0, so it ends in the "velocity <= 0" message
  // below rather than in the conversion error.
  if (!IsNoNumberText(MigrationControls.VM2VelocityEdit)) {
    try {
      velocity = static_cast<float>(TextToExtended(MigrationControls.VM2VelocityEdit));
    } catch (const EConvertError&) {
      platform::ShowError("'" + MigrationControls.VM2VelocityEdit + "' is not a valid floating point value");
      return false;
    }
  }
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(velocity > 0)) {
    platform::ShowErrorOk("velocity <= 0");
    return false;
  }
  TakeAngleCells();
  const bool menuChecked =
      PickSaveMigrationHooks.BoreholeMenuChecked && PickSaveMigrationHooks.BoreholeMenuChecked();
  // A menu hook that is not set counts as unchecked. When the dialog is cancelled an earlier
  // trajectory name stays in use; only an empty name ends the save.
  if ((BoreholeFileName.empty() || !menuChecked) && PickSaveMigrationHooks.ChooseBoreholeFile)
    if (const auto chosen = PickSaveMigrationHooks.ChooseBoreholeFile(Settings.ProjectDirectory))
      BoreholeFileName = *chosen;
  if (BoreholeFileName.empty()) {
    platform::ShowError("no borehole line loaded");
    return false;
  }
  SaveMigrationAngles(MigrationAnglesFile());
  const std::string data =
      PickSaveControls.PickSaveMode == 10 ? Header.DataFileNames[10] : Header.DataFileNames[1];
  // RunOptions copies TraceIncrement, TraceCount and SRDistance out of Header, so this read has to
  // come before the call below.
  if (!data.empty()) ReadHeaderOfDataFileKeepDisplay(PickSaveControls.PickSaveMode == 10 ? 10 : 1);
  bool error = false;
  MigrateBoreholePicks(PickSets.ActualPickCount, PickSets.ActualPicks, data, RunOptions(velocity), error);
  if (!error && MigrationControls.VM3DView && PickSaveMigrationHooks.ShowCubeView)
    PickSaveMigrationHooks.ShowCubeView(
        platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), "emrbohr.txt"),
        MigrationOutputFile());
  // Also reached when the migration reported an error; only the cube view depends on success.
  if (PickSaveMigrationHooks.ShowBoreholeWindow) PickSaveMigrationHooks.ShowBoreholeWindow(1);
  return !error;
}
