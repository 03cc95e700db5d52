// The raster commands of the modelling window: "fill" (the model rastered
// under its layers as a profile), an additional raster file under the model
// (an FD raster, a confidence raster or any profile), the raster mixed in
// below the lowest boundary, the ASCII raster export and import, the data
// export dialog, the raster check boxes, the 3D model-cut lists and the
// critical raster and time increments of the FD panel. The engines are
// modelling/ModelRasterizer and modelling/RasterConversions.
#pragma once
#include "model/ModelParameters.h"

#include <QObject>

#include <string>
#include <vector>

class QAction;
class TCanvas;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QObject;
class QToolButton;
class QWidget;
class TModellingForm;

struct TModelRecord;
struct TRasterizeOptions;
struct TRasterizeResult;
struct TRasterizeSession;

// The layers' statistical fluctuations made by the random-medium generator
// (DUMMY<n>.STA in the program data folder) for a rastering.
void UseRandomMediumGenerator(TRasterizeOptions& o);

// Every raster the window makes of a model goes through here: the
// random-medium generator for the layers with fluctuations, and, unless the
// call is a query or a longer run already shows the status window, the
// status window ("raster actual model file", the bar moved every tenth
// column) with its Cancel acting between columns while window is disabled.
// The window is enabled again after every call; the status window closes
// after the last call of a raster (the last slice) or on a failure. A
// cancelled raster fails and leaves no raster file.
TRasterizeResult RasterWindowModel(QWidget* window, const TModelRecord& model, const std::string& name,
                                   TFDParameterRecord& rec, TRasterizeOptions o, TRasterizeSession& session);

class TModellingRasterCommands : public QObject {
  Q_OBJECT
public:
  explicit TModellingRasterCommands(TModellingForm* form);
  ~TModellingRasterCommands() override;

  // Sender of a fill: the button or menu item, the 2D window's layer-show
  // export (raster of the saved profile size into ROHDATA/<model>.DAT), or
  // printing (the printer's image size).
  enum class TFillSender { Window, LayerShowExport, Print };
  void FillButtonClick(TFillSender sender = TFillSender::Window);
  void fillactualmodel1Click();
  void showadditionalrasterfile1Click();
  void mixrasterfilewithwithlayerbgoundary1Click();
  void ExportRasterClick();
  void ImportRasterClick();
  void exportKorvexwrasterfiles1Click();
  void CheckDoRasterClick();
  void FD3DCheckBoxClick();
  // "load": model cuts chosen from the actual model's folder fill the
  // given cut list (FD3DListBox or the ray panel's Ray3DListBox) after the
  // actual model.
  void FD3DLoadModelsClick(QListWidget* list);
  // "deltaX crit.: ", "deltaT crit.: " and "dt: ... for dx ..." from the
  // model's velocity range, the nominal frequency and the space increment.
  void ShowCriticalFDValues();
  // The value of the additional raster file at model position (x, z), read
  // from the file with its own header: the trace round((x - profile start) /
  // trace increment) + 1 and the sample round((z - start time) / time
  // increment) + 1 (0 without a positive increment), 0 outside the file.
  // The window's header globals stay as they were. False when no raster is
  // shown.
  bool RasterValueAt(double x, double z, float& value);

  // The data file drawn under the model ("" when none).
  std::string AdditionalRasterFileName;
  // 0, 1, 2: the parameter rastered and the raster kind offered.
  std::int32_t RasterParameterIndex = 0;
  // What the file dialogs ("ModellingRasterDialog", "ModellingRasterImportDialog",
  // "ModellingCutsDialog") chose, and the filter index of the raster dialog.
  std::vector<std::string> DialogFiles;
  int DialogFilterIndex = 2;

  QGroupBox* FDGroupBox = nullptr;
  QToolButton* FillButton = nullptr;
  QLineEdit* TwoDRasterFileEdit = nullptr;
  QAction* fillactualmodel1 = nullptr;
  QAction* showadditionalrasterfile1 = nullptr;
  QAction* mixrasterfilewithwithlayerbgoundary1 = nullptr;
  QAction* exportKorvexwrasterfiles1 = nullptr;
  QLineEdit* DeltaXEdit = nullptr;
  QLineEdit* NomFrequencyEdit = nullptr;
  QLabel* DXCrit = nullptr;
  QLabel* DTCrit = nullptr;
  QLabel* DTForDXCrit = nullptr;
  QCheckBox* CheckDoRaster = nullptr;
  QCheckBox* TomoCheckRaster = nullptr;
  QCheckBox* RayCheckRaster = nullptr;
  QCheckBox* FDKorvexFile = nullptr;
  // "korvex rasterfile": an imported raster also becomes a data file.
  bool ImportAsDataFile = false;
  QCheckBox* FD3DCheckBox = nullptr;
  QListWidget* FD3DListBox = nullptr;
  QToolButton* FD3DLoadModels = nullptr;
  QToolButton* ExportRaster = nullptr;
  QToolButton* ImportRaster = nullptr;

private:
  bool ChooseRasterFile(const std::string& folder);
  bool RasterModelIntoFDFiles(const std::string& name);
  void Redraw();
  void DrawRaster(TCanvas& c, int left, int top, int width, int height);
  TModellingForm* form_;
  // The additional raster in memory for drawing.
  struct TShownRaster {
    std::vector<float> Values;
    std::int32_t Traces = 0, Samples = 0;
    double X0 = 0, Dx = 1, Z0 = 0, Dz = 1;
    float Min = 0, Max = 0;
  } shown_;
  bool LoadShownRaster();
};
