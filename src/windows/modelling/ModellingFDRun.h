// The FD start of the modelling window: "DoRaster" rasters the model for the
// FD program, "StartFD" rasters (or checks the rasters) and runs the FD
// program korvexfd beside the program for one calculation, the lines of a
// shot file or a constant-offset or CMP series, whose runs are combined
// into one profile. A run is waited for with its progress in the
// processing-status window (Cancel stops it), or with "background" started
// on its own. The report goes into the panel's memo. The plan of a start is
// fdsim/FdStartPlan; the simulator is fdsim/FdSimRun.
#pragma once
#include "model/ModelParameters.h"
#include "modelling/ModelRasterizer.h"

#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QToolButton;
class QWidget;
class TModellingForm;
struct TFdSeries;

// The open dialog of the shot files MODEL/fdshots.* (the FD start's and the
// ray panel's), run as dialogName through the facade; false without a file.
bool ChooseFDShotFile(QWidget* parent, const std::string& dialogName, std::string& chosen);

// A 3D raster of model cuts, slices 0..rec.Ny at y = yMin + j * dy: each
// slice is the model interpolated at its y between the cut next below
// (y of the cut <= y) and the one next above; with one side only that cut
// serves twice, with no cut at all the slice is skipped. The files are
// named relative to the folder of the model file, which is loaded again
// afterwards (the edited model gives way to its stored state). False when a
// cut cannot be loaded or a slice cannot be rastered.
// Each slice goes through RasterWindowModel with window.
bool RasterModelCuts(QWidget* window, const std::vector<std::string>& files, const std::string& name,
                     TFDParameterRecord& rec, TRasterizeOptions o, float yMin, float dy);

class TModellingFDRun : public QObject {
  Q_OBJECT
public:
  explicit TModellingFDRun(TModellingForm* form);

  void DoRasterClick();
  // batch: the start of the FD control panel (no questions, the memo kept,
  // the shot file MODEL/fdshots.<model>).
  void StartFDClick(bool batch = false);
  void convertFDtoKorvex1Click();
  void ExitMemo1Click();
  // Puts Memo1 and ExitMemo1 in their place over the window.
  void PlaceReport();
  // "BatchStartFD" (while down): the models chosen in "ModellingBatchFDDialog"
  // one after the other, each loaded with its FD parameters and started as a
  // batch run; released at the end.
  void BatchStartFDClick();

  // The FD program of the "64Bit_mode" choice: korvexfd in the program
  // directory for both.
  static std::string FDProgramFile(bool sixtyFourBit);
  bool Use64BitProgram = false;
  // "del. rasterfiles after FD": the rasters go after a waited run.
  bool DeleteRastersAfterRun = false;

  // What the shot-file dialog "ModellingFDShotDialog" chose, and the
  // models of "ModellingBatchFDDialog".
  std::string DialogFile;
  std::vector<std::string> DialogFiles;
  // The profile whose first trace is the "digitized signal" (signal type
  // 3), chosen in "ModellingWaveletDialog" once for a raster, a start (with
  // all its runs) or a batch; it is read again for every parameter file, at
  // that file's time increment.
  std::string WaveletFile;

  // "raster-parameter": the raster box of the electric FE/IP mode. That
  // mode belongs to an edition switch this system never sets, and the
  // FE/IP and topography programs it feeds lie outside it, so the box stays
  // hidden and holds no control that could act.
  QGroupBox* ElectricGroupBox = nullptr;
  QToolButton* DoRaster = nullptr;
  QToolButton* StartFD = nullptr;
  QToolButton* BatchStartFD = nullptr;
  QCheckBox* StartFD64Bit = nullptr;
  QCheckBox* BackgroundProcess = nullptr;
  QCheckBox* DeleteFDRasterFiles = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QToolButton* ExitMemo1 = nullptr;
  QAction* convertFDtoKorvex1 = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Panel into the records, the plot reset, the raster of the shown range
  // and the minimal checks; false after the message.
  bool PrepareRecord(bool full);
  // The rasters of the model (2D, or the slices of the listed 3D cuts; an
  // empty list takes the current model as its one cut, for the start as for
  // "DoRaster": a start that rastered nothing would run on whatever rasters
  // an earlier run left).
  bool RasterModel();
  // MODEL/<model>.FDR, with the wavelet of a digitized signal; false when
  // it could not be written or no wavelet was chosen or read.
  bool WriteParameterFile();
  bool DigitizedWavelet(std::vector<float>& wavelet);
  bool ReportAndStartFDProgram(const std::string& outputName, bool severalShots, bool lastShot, bool batch);
  // Runs the program and waits, with progress and Cancel; true on exit code 0.
  bool RunAndWait(const std::string& program);
  void RunShotFile(bool batch);
  void RunSeries(bool batch);
  void CombineSeries(const TFdSeries& series);
  void AddLine(const std::string& line);
  std::string ModelName() const;
  void Release();

  TModellingForm* form_;
};
