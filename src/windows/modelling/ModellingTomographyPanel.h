// The tomography panel of the modelling window (`TomographyGroupBox`, shown
// by the "Tomo" button): the tomography parameters, "load data" (one file,
// or several merged into ASCII/DUMMY.TOM, optionally restricted to a
// maximum angle, the topography taken from the receivers), "DoRaster" (the
// start raster alone), "start tomography" (start model from the data when
// there is no model range, raster, run, confidence file, covered area,
// result under the model), and the batch tools: "create several lines
// file" with its panel and "BatchStartTomo" over a tomo*.txt. The engines
// are traveltimes/TomographyRun, TomographyFiles and TomographyStart.
#pragma once
#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QWidget;
class TModellingForm;
class TModellingRayPanel;

class TModellingTomographyPanel : public QObject {
  Q_OBJECT
public:
  explicit TModellingTomographyPanel(TModellingForm* form);

  void TomographyButtonClick();
  void LoadTomographyDataClick();
  // "min/max xz(y)": the extent of the loaded data into the range edits.
  void MinMaxValuesClick();
  void StartTomoButtonClick(QObject* sender);
  void TomoRasterClick();
  // 12.206: the several-lines panel and the batch run.
  void GenerateBachFileClick();
  void BatchCloseClick();
  void BatchGenerateClick();
  void BatchStartTomoButtonClick();
  // "check rays" (ModellingCheckRays.cpp): the report MODEL/CHECKRAY.REP of
  // the data file's rays, shown in the window's ListBox1 until "close".
  void CheckRaysButtonClick();
  void ExitListBox1Click();

  // The panel's edits into TomographyParameters and back.
  bool TakePanelIntoRecord();
  // The switches alone.
  void ChecksIntoRecord();
  void ShowRecordInPanel();

  QGroupBox* TomographyGroupBox = nullptr;
  QLineEdit* FinalModelEdit = nullptr;
  QLineEdit* TomoSpaceIncEdit = nullptr;
  QLineEdit* MaxIterationsEdit = nullptr;
  QLineEdit* MaxTimeEdit = nullptr;
  QLineEdit* ThresholdEdit = nullptr;
  QLineEdit* ModelChangeAEdit = nullptr;
  QLineEdit* ModelChangeBEdit = nullptr;
  QLineEdit* ConvergenceSearchEdit = nullptr;
  QLineEdit* DefaultModelChangeEdit = nullptr;
  QLineEdit* DefaultDataVarEdit = nullptr;
  QLineEdit* MaxBeamWidthEdit = nullptr;
  QLineEdit* TomoAverageXEdit = nullptr;
  QLineEdit* TomoAverageZEdit = nullptr;
  QLineEdit* StartCurvedRayEdit = nullptr;
  QLineEdit* TomoMinVelocityEdit = nullptr;
  QLineEdit* TomoMaxVelocityEdit = nullptr;
  QLineEdit* RestrictToMaxAngleEdit = nullptr;
  // The y range of a 3D tomography, and the ray display's velocity range
  // and ray step.
  QLineEdit* YMinEdit = nullptr;
  QLineEdit* YMaxEdit = nullptr;
  QLineEdit* ShowRayMinVelEdit = nullptr;
  QLineEdit* ShowRayMaxVelEdit = nullptr;
  QLineEdit* ShowNRayEdit = nullptr;
  QWidget* StartCurvedRayLabel = nullptr;
  QCheckBox* CurvedRayCheck = nullptr;
  QCheckBox* StatCriteriumCheck = nullptr;
  QCheckBox* CheckNoRayAreaCheck = nullptr;
  QCheckBox* BeamBox = nullptr;
  QCheckBox* BeamWeightBox = nullptr;
  QCheckBox* ForceIterationCheck = nullptr;
  QCheckBox* BasedOnIterModelCheck = nullptr;
  QCheckBox* FixFirstLayerCheck = nullptr;
  QCheckBox* Tomo3DCheck = nullptr;
  QCheckBox* CreateTopographyFromInputData = nullptr;
  QCheckBox* ViewTomoDataTraveltimes = nullptr;
  QCheckBox* RestrictToMaxAngle = nullptr;
  QCheckBox* TomographyGenerateConfidenceKorvexFile = nullptr;
  QCheckBox* RestrictToCoveredArea = nullptr;
  QCheckBox* UpdateAdditionalRasterfile = nullptr;
  QLabel* TomographyDataLabel = nullptr;
  QPushButton* LoadTomographyData = nullptr;
  QPushButton* MinMaxValues = nullptr;
  QPushButton* CheckRaysButton = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* ExitListBox1 = nullptr;
  QToolButton* StartTomoButton = nullptr;
  QToolButton* TomoRaster = nullptr;
  QToolButton* BatchStartTomoButton = nullptr;
  QPushButton* GenerateBachFile = nullptr;
  // The several-lines panel.
  QGroupBox* BatchGroupBox = nullptr;
  QLineEdit* BatchShotXStartEdit = nullptr;
  QLineEdit* BatchShotXEndEdit = nullptr;
  QLineEdit* BatchShotZStartEdit = nullptr;
  QLineEdit* BatchShotZEndEdit = nullptr;
  QLineEdit* BatchShotIncrementEdit = nullptr;
  QLineEdit* BatchRecXStartEdit = nullptr;
  QLineEdit* BatchRecXEndEdit = nullptr;
  QLineEdit* BatchRecZStartEdit = nullptr;
  QLineEdit* BatchRecZEndEdit = nullptr;
  QRadioButton* BatchFixedLine = nullptr;
  QRadioButton* BatchMovingLine = nullptr;
  QLineEdit* BatchFileNameEdit = nullptr;
  QSpinBox* BatchFileNameExt = nullptr;
  QPushButton* BatchGenerate = nullptr;
  QPushButton* BatchClose = nullptr;

  // The data file in use ("" when none) and the x offset of large
  // coordinates (whole millions).
  std::string TomographyDataFileName;
  double TomographyCoordinateOffsetX = 0;
  // What "ModellingTomographyDataDialog", "ModellingTomographyRasterDialog"
  // and "ModellingTomographyBatchDialog" chose.
  std::vector<std::string> DialogFiles;
  // The column tops of the last start (1-based).
  std::vector<std::int32_t> ColumnTops;
  bool TomographyError = false;

private:
  TModellingRayPanel* RayPanel() const;
  void BuildCheckRaysControls(QWidget* parent, QGridLayout* grid, int& row);
  bool ChooseTomographyDataFiles(const std::vector<std::string>& files, bool filesOnly);
  bool CheckTomographyDataFormat(bool& shortLines);
  void CheckSecondCoordinate();
  bool LoadTomographyTravelTimes(bool shortLines, bool convertAltitudes);
  void CreateTomographyStartModel();
  void CreateTopographyFromTomographyData();
  bool SetTomographyRasterFromDisplayRange();
  bool RasterStartModel();
  void EnableStartCurvedRay();
  void RunAndShow(QObject* sender);
  std::vector<std::string> ChooseFiles(const std::string& dialog, const std::string& folder,
                                       const std::string& filter, bool several);

  TModellingForm* form_;
  std::vector<std::string> chosenFiles_;
  bool movingLine_ = false;
  bool topographyFromData_ = false, confidenceFile_ = false, restrictToCovered_ = false, showResult_ = false;
};
