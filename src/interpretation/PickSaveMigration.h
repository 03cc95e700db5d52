// "Velmor Migration" of the pick-save dialog: the migration group's
// controls, the angle grid with its *.VMA files, and the save that runs the
// borehole migration of the current picks and shows the borehole window.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct TMigrationControls {
  std::string VM2VelocityEdit;
  // Column 1 of the angle grid, rows 1..400 ([0] unused), as typed.
  std::array<std::string, 401> AngleCells{};
  // Rows whose code column carries "! " (groups that hold picks).
  std::array<bool, 401> MarkedRows{};
  bool VMProjection = false;
  bool VMAllcode = false;
  bool VMSwitchAngles = false;
  bool VMUseRotationAroundZ = true;
  bool VM3DView = false;
  bool CheckBox1 = false;        // the spread filter
  std::int32_t SpinEdit1 = 1;    // "resolution"
  std::int32_t SpinEdit2 = 2;    // "stop.crit.1"
  std::int32_t SpinEdit3 = 0;    // "min.code"
  std::int32_t SpinEdit4 = 9999; // "max.code"
  std::int32_t SpinEdit5 = 0;    // "extrapol.:"
  std::int32_t SpinEdit6 = 3;    // "stop.crit.2"
  std::int32_t SpinEdit8 = 1;    // edge picks
  // The file chosen in the open dialog of "load".
  std::string ChosenAnglesFile;
};
inline TMigrationControls MigrationControls;

// What the save needs of the windows above.
struct TPickSaveMigrationHooks {
  // The 2D window's "&Borehole" item is checked.
  std::function<bool()> BoreholeMenuChecked;
  // An open dialog in folder (no filter); nullopt when cancelled.
  std::function<std::optional<std::string>(const std::string& folder)> ChooseBoreholeFile;
  // Creates the borehole window when needed and shows it in view mode
  // (1: trajectory and reflectors).
  std::function<void(std::int32_t mode)> ShowBoreholeWindow;
  // "3DView": the cube view shows the resampled borehole and the migrated
  // picks of the output file.
  std::function<void(const std::string& boreholeFile, const std::string& migratedFile)> ShowCubeView;
};
inline TPickSaveMigrationHooks PickSaveMigrationHooks;

// The velocity edit from the picks' layer velocity (as the dialog shows).
void FillMigrationEditsFromPicks();
// The grid cells from VMAngles ("reset" clears VMAngles first).
void RefreshAngleCells();
void ResetMigrationAngles();
// VMAngles from the grid cells (rounded; a cell that is no number reads 0).
void TakeAngleCells();
// "mark": the rows whose group (or one of the three after it) holds picks.
void MarkAngleRows();
// The *.VMA file: 400 lines of code and angle, 6 characters each. Writing
// takes the grid cells first; false when it cannot be written. Reading
// stops at the first line that holds no two numbers; false when the file
// cannot be opened (nothing changes then).
bool SaveMigrationAngles(const std::string& file);
bool LoadMigrationAngles(const std::string& file);
// <output path><name>.VMA and .VMZ of the name in the file-name box.
std::string MigrationAnglesFile();
std::string MigrationOutputFile();

// The save of format 10; false when it ended early (No, "velocity <= 0",
// no trajectory).
bool SaveVelmorMigration();
