// The ray panel of the modelling window (`RayGroupBox`, shown by the "ray"
// button): first-arrival and reflection travel times of the model on its
// raster ("FD-Vidale", with or without "podvin") for a single shot, the
// shots of an fdshots file, the shots of the data travel times or an
// exploding reflector, read back as the window's calculated travel times;
// "DoRaster" rasters the model for ray tracing only. The engines are
// traveltimes/FDTraveltimes and traveltimes/RayRasterColumns.
#pragma once
#include "model/PickSets.h"

#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolButton;
class QWidget;
class TModellingForm;
struct TRasterColumnRows;

class TModellingRayPanel : public QObject {
  Q_OBJECT
public:
  explicit TModellingRayPanel(TModellingForm* form);

  void StartRayButtonClick();
  // "adapt reflector" (ModellingReflectorAdaptation.cpp, while down): the
  // actual layer moved so that the computed reflection times of the data's
  // shots approach the measured ones; MODEL/ADAPTATION.REP.
  void AdaptActualReflectorClick();
  void RayRasterClick();
  void RayButtonClick();
  // The travel-time menu (ModellingTravelTimeMenu.cpp).
  void loadtraveltimes1Click(bool data);
  void DifferencesClick(bool allCoordinates);
  void ExportTravelTimes(bool data);
  void GeneratePickFile(bool depths);
  // RayParameters into the edits, then which of them can be edited for the
  // chosen output and method.
  void ShowRecordInPanel();
  // The panel's edits and boxes into RayParameters (no checks).
  void TakePanelIntoRecord();

  QGroupBox* RayGroupBox = nullptr;
  // The options of one tracing method each, shown while it is chosen:
  // "network", "FD-Vidale", "wavefront-inversion".
  QWidget* networkpanel = nullptr;
  QWidget* FDRayPanel = nullptr;
  QWidget* WaveFrontPanel = nullptr;
  QComboBox* RayTracingType = nullptr;
  QComboBox* RayOutputType = nullptr;
  QLabel* RayOutputTypeLabel = nullptr;
  QComboBox* RaySourceZType = nullptr;
  QComboBox* RayRecZType = nullptr;
  QComboBox* SecCoordBox = nullptr;
  QLineEdit* RayDXEdit = nullptr;
  QLineEdit* RaySourceXEdit = nullptr;
  QLineEdit* RaySourceZEdit = nullptr;
  QLineEdit* RayRecXSEdit = nullptr;
  QLineEdit* RayRecXEEdit = nullptr;
  QLineEdit* RayRecZSEdit = nullptr;
  QLineEdit* RayRecZEEdit = nullptr;
  QLineEdit* RaySourceYEdit = nullptr;
  QLineEdit* RayRecYSEdit = nullptr;
  QLineEdit* Ray3DYMinEdit = nullptr;
  QLineEdit* Ray3DYMaxEdit = nullptr;
  QLineEdit* NetStarSizeEdit = nullptr;
  QLineEdit* RayFileNameEdit = nullptr;
  QLabel* RayFileNameLabel = nullptr;
  QLineEdit* OutputScaleEdit = nullptr;
  QLineEdit* RayIterationEdit = nullptr;
  QLabel* RayIterationLabel = nullptr;
  // "nr. of diff. velocities": the segments of the wavefront inversion's
  // velocity fit.
  QLineEdit* WavefrontVelocityNumber = nullptr;
  QCheckBox* RayPodvin = nullptr;
  QCheckBox* CalcRaysCheck = nullptr;
  QCheckBox* Exact_RaysCheck = nullptr;
  QCheckBox* Smooth_RayCheck = nullptr;
  QCheckBox* Refractions_check = nullptr;
  QCheckBox* Reflections_check = nullptr;
  QCheckBox* ReflectionsActLayer = nullptr;
  QCheckBox* RayCheckRaster = nullptr;
  QCheckBox* SingleFileForDataTravelTimes = nullptr;
  // "syn.distancies": the computed picks of every data shot take the
  // distances of the nearest measured picks, in their pick file too.
  QCheckBox* RaySynchronizeDistancies = nullptr;
  // "3D-ray": the network tracer on a 3D raster of the model cuts listed
  // in Ray3DListBox, slices from "3D y min" to "3D y max".
  QCheckBox* Ray3DCheckBox = nullptr;
  // Shown while "3D-ray" is ticked: the cut list, the actual model first,
  // and its "load" button.
  QGroupBox* Ray3DBox = nullptr;
  QListWidget* Ray3DListBox = nullptr;
  QToolButton* Ray3DLoadModels = nullptr;
  // "korvex rasterfile": "DoRaster" also writes the parameter raster as the
  // profile data file ROHDATA/<model>.DAT.
  QCheckBox* RayKorvexFile = nullptr;
  QToolButton* StartRayButton = nullptr;
  QToolButton* RayRaster = nullptr;
  QToolButton* AdaptActualReflector = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QAction* loadtraveltimes1 = nullptr;
  QAction* loadcalctraveltimes1 = nullptr;
  QAction* datatraveltimes1 = nullptr;
  QAction* calctraveltimes1 = nullptr;
  QAction* calcrays1 = nullptr;
  QAction* Resettraveltimesrays1 = nullptr;
  QAction* differencesprojection1 = nullptr;
  QAction* differencesall1 = nullptr;
  QAction* exchangexycoordinatesfromdatatraveltimes1 = nullptr;
  QAction* exportcalctraveltimestoASCII1 = nullptr;
  QAction* exportdatatraveltimestoASCII1 = nullptr;
  QAction* generatepickfile1 = nullptr;
  QAction* generatepickfile2 = nullptr;

  // The calculated travel times of the last run and the names of its
  // results (no folder, no extension); at most 5000 shots a run.
  TotalLineGraphRecord CalculatedTravelTimes;
  std::int32_t CalculatedTravelTimeCount = 0;
  // The measured travel times whose shots "data traveltimes" computes.
  TotalLineGraphRecord DataTravelTimes;
  std::int32_t DataTravelTimeCount = 0;
  std::vector<std::string> MultiFileList;
  bool RayError = false;
  // What the open dialog "ModellingRayShotDialog" (or, for the wavefront
  // inversion's picks, "ModellingWavefrontPickDialog") chose.
  std::string DialogFile;
  // What "ModellingForeignRasterDialog" chose (a raster file, or a profile
  // data file with filter 2); the reflector adaptation runs on it again.
  std::string ForeignRasterFile;
  int ForeignRasterFilterIndex = 2;
  // What "ModellingTravelTimeDialog" chose, and its filter index.
  std::vector<std::string> DialogFiles;
  int DialogFilterIndex = 1;
  // The statistics lines of the last comparison (also in the memo).
  std::vector<std::string> DifferenceLines;

private:
  struct TRun;
  void BuildTravelTimeMenu();
  bool CheckRayParameters();
  // What "reflections", "podvin", "refractions" and "act layer" enable:
  // the iteration count with "podvin", "refractions" shown with
  // reflections, "adapt reflector" for the actual layer's reflections alone.
  void ReflectionControls();
  // The raster of a run: the model rastered ("raster"), or a raster of the
  // user's choice with the model's topography rows; false when none fits.
  bool PrepareRaster(TRasterColumnRows& rows);
  bool ChooseForeignRaster(std::string& file);
  // The model rastered for ray tracing: 2D, or with "3D-ray" the slices of
  // the model cuts; false when a raster could not be made.
  bool RasterForRays();
  void Ray3DCheckBoxClick();
  bool Ray3D() const;
  void ComputeShot(TRun& run, std::int32_t shotNumber);
  // "network" (ModellingNetworkRun.cpp): the geometry inside the raster
  // (RayError and a box per fault), and one shot by the network tracer;
  // false when the shot has no picks.
  bool CheckRayGeometry();
  bool RunNetworkRayTracing(TRasterColumnRows& rows, std::int32_t shotNumber);
  void ReadBack(const std::string& name, bool replace);
  // The pick file of the name read once more, its distances taken from the
  // nearest data picks and written back.
  void SynchronizeDistances(const std::string& name);
  // "wavefront-inversion" (ModellingWavefrontInversion.cpp): the forward
  // and reverse picks of the travel-time window or a pick file sent as
  // wavefronts through the model; the refractor they meet at becomes a new
  // layer with the velocities of the regression window.
  void WavefrontInversion(TRasterColumnRows& rows);
  bool WavefrontPicks();
  void SingleShot(TRun& run);
  void SeveralShots(TRun& run);
  void DataShots(TRun& run);
  std::string RasterName() const;
  // The enabling rules of the ray controls for the chosen output, method
  // and depth types.
  void ShowEnabling();
  // Before rastering or tracing: the model name, the output name (unless
  // skipOutputFile), the increment, and loaded data for "data traveltimes";
  // each failing test shows its box. False when one failed.
  bool CheckRayStartConditions(bool skipOutputFile);

  TModellingForm* form_;
  // The data picks of the shot being computed (1-based).
  std::int32_t dataFirst_ = 1, dataLast_ = 0;
};
