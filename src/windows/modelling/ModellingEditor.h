// The modelling window's editing and parameter controls: the mouse and
// layer tools with their edit group, the FD panel, ASCII and 1D models and
// the layer operations. They live in a child object of the window
// (`ModellingEditor(form)`), so that the window's own header, which every
// window sees through the registry, stays as small as it is.
#pragma once
#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QEvent;
class QGroupBox;
class QLabel;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TModellingForm;

class TModellingEditor : public QObject {
public:
  explicit TModellingEditor(TModellingForm* form);

  // The FD panel's lists and its change handlers.
  void FDButtonClick();
  void SourceTypeChange();
  void SignalTypeChange();
  void OutputTypeChange();
  void BoundaryConditionsChange();

  // Editing with the mouse in Image1 and the layer buttons.
  void Image1MouseDown(bool rightButton, int x, int y);
  void Image1MouseMove(int x, int y);
  void Image1MouseUp(int x, int y);
  // Coordinates of a pixel shown in the read-out: mode 1 x and z of the
  // model image, mode 2 x and time of the travel-time image, else x only
  // (second then 0).
  void ShowModelReadout(int x, int y, float& modelX, float& second, int mode = 1);
  void LayerNumberEditChange();
  void NewLayerClick();
  void TotalVerMoveClick(bool vertical);
  // mode 0 plain, 1 horizontal, 2 linear.
  void ExtrapolateButtonClick(int mode = 0);
  // +1 adds the topography to the layers below the surface, -1 removes it.
  void AddTopographyButtonClick(int sign);
  void SetChangeBoxClick();
  void LayerTypeBoxClick();
  void Undo1Click();
  void loadadditionalmodel1Click();
  // The ASCII model file: read from the open dialog, or with the 2D window
  // as sender at once from Modelling.ModelFileName; written as one point a
  // line; the CSV table of the boundaries.
  void loadfromASCII1Click(const QObject* sender);
  void exporttoASCII1Click();
  void ExportModelTotabellaClick();
  // 1D velocity files: chosen in "Open1DModels", made into the layer model,
  // and the model written as a row of them.
  void load1Dmodels1Click();
  void create2Dmodelfrom1Dmodels1Click();
  void createseveral1Dmodels1Click();
  std::vector<std::string> OneDModelFiles;
  // Layer order, combination, flipping and the undistorted window.
  void SoftAfterDepthsButtonClick();
  void CombineLayersClick();
  void flipmodelClick();
  void DistortionFreeClick();
  void Resizebasedonfreeofdistrotion1Click();
  void EditGroupBoxClick();
  // The chosen items of the two radio groups.
  int SetChangeIndex() const;
  int EditGroupIndex() const;

  // The edit group's chosen operation, as the clicks read it.
  int editOperation_ = 0;
  // What the multi-file dialog "OpenAdditionalModels" chose.
  std::vector<std::string> AdditionalModelFiles;
  bool PointDragActive = false, ModelTableInFront = false;


  // The nominal frequency of the FD panel (MHz below wave code 10, Hz from
  // 10 on); the FD record holds its period 1000 / frequency.
  float ModelNominalFrequency = 0;

  QAction* Undo1 = nullptr;
  QAction* loadfromASCII1 = nullptr;
  QAction* load1Dmodels1 = nullptr;
  QAction* flipmodel1 = nullptr;
  QAction* Resizebasedonfreeofdistrotion1 = nullptr;
  QAction* show1Dmodels1 = nullptr;
  QAction* create2Dmodelfrom1Dmodels1 = nullptr;
  QAction* createseveral1Dmodels1 = nullptr;
  QAction* exporttoASCII1 = nullptr;
  QAction* ExportModelTotabella = nullptr;
  QAction* loadadditionalmodel1 = nullptr;
  QAction* showadditionalmodels1 = nullptr;
  // "&interpolated physical parameters": the read-out shows the parameter
  // under the mouse.
  QAction* ShowVelocities = nullptr;
  QPushButton* NewLayer = nullptr;
  QPushButton* CombineLayers = nullptr;
  QToolButton* DistortionFree = nullptr;
  QPushButton* SoftAfterDepthsButton = nullptr;
  QLabel* AmountLabel = nullptr;
  QLabel* RandomizeXSizeLabel = nullptr;
  // "set point", "change p.", "remove p. ", "choose layer ", "edit layer".
  QGroupBox* SetChangeBox = nullptr;
  QButtonGroup* SetChangeGroup = nullptr;
  QWidget* EditPanel = nullptr;
  // "remove", "average", "run.mean", "vert.move", "hor.move", "comb.f.ad.",
  // "randomize", "polynomial".
  QGroupBox* EditGroupBox = nullptr;
  QButtonGroup* EditGroup = nullptr;
  QLineEdit* AmountEdit = nullptr;
  QLineEdit* RandomizeXSizeEdit = nullptr;
  QPushButton* TotalVerMove = nullptr;
  QPushButton* TotalHorMove = nullptr;
  QPushButton* ExtrapolateButton = nullptr;
  QPushButton* HorExtrapolateButton = nullptr;
  QPushButton* LinExtrapolateButton = nullptr;
  QPushButton* AddTopographyButton = nullptr;
  QPushButton* RemoveTopographyButton = nullptr;
  // The FD panel, shown while FDButton is down.
  QGroupBox* FDGroupBox = nullptr;
  QLineEdit* DeltaXEdit = nullptr;
  QLineEdit* FD3DYMinEdit = nullptr;
  QLineEdit* FD3DYMaxEdit = nullptr;
  QLineEdit* FD3DYCoordEdit = nullptr;
  QLineEdit* DeltaTEdit = nullptr;
  QLabel* NomFrequencyLabel = nullptr;
  QLineEdit* NomFrequencyEdit = nullptr;
  QWidget* FDMinMaxFrequencyPanel = nullptr;
  QLineEdit* FDMinFrequencyEdit = nullptr;
  QLineEdit* FDMaxFrequencyEdit = nullptr;
  QLineEdit* TMaxEdit = nullptr;
  QLabel* SourceXLabel = nullptr;
  QLineEdit* SourceXEdit = nullptr;
  QLabel* SourceZLabel = nullptr;
  QLineEdit* SourcezEdit = nullptr;
  QLineEdit* RecXStartEdit = nullptr;
  QLineEdit* RecXEndEdit = nullptr;
  QLineEdit* RecZStartEdit = nullptr;
  QLineEdit* RecZEndEdit = nullptr;
  QLabel* RecXStartLabel = nullptr;
  QLabel* RecXEndLabel = nullptr;
  QLabel* RecZStartLabel = nullptr;
  QLabel* RecZEndLabel = nullptr;
  QLineEdit* TimeScaleEdit = nullptr;
  QLabel* XZScaleLabel = nullptr;
  QLineEdit* XZScaleEdit = nullptr;
  QComboBox* SignalType = nullptr;
  QComboBox* SourceType = nullptr;
  QComboBox* BoundaryConditions = nullptr;
  QComboBox* OutputType = nullptr;
  // Components of the electromagnetic excitation and registration: EX EY EZ
  // HX HY HZ.
  QWidget* EMRExcitation = nullptr;
  QCheckBox* ExcitationInput[6] = {};
  QCheckBox* ExcitationOutput[6] = {};
  QWidget* SeismicExcitation = nullptr;
  QGroupBox* SeismicSourceGroup = nullptr; // "p-source", "s-source"
  QButtonGroup* SeismicSource = nullptr;
  QCheckBox* VerDisplacement = nullptr;
  QCheckBox* HorDisplacement = nullptr;
  QCheckBox* FreeSurfaceCheck = nullptr;

  void BuildFDPanel();
  // Further controls of the FD panel (the raster commands' boxes), below
  // its rows; the panel widens to show them.
  void AddToFDPanel(QWidget* controls);
  // The source and boundary lists and the excitation panel of a wave code.
  void SetFDListsForWaveCode(std::int32_t code);
  // The model's wave code, the FD record's without a model.
  std::int32_t ShownWaveCode() const;
  bool TakeOverFDPanel();
  void ShowFDPanel();

protected:
  // The right button's press on the model image.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The layer nearest to a click (from startLayer) made actual, after the
  // point table was taken back; false when the table holds a bad cell.
  bool ChooseLayer(float x, float z, int startLayer);
  // Panel, point table and image from the model.
  void RefreshAfterEdit(bool checkBounds);
  // The edit group's work on the actual layer; false when it is not one of
  // the layer operations (the click then edits points).
  bool EditCurrentLayer(int operation, float x, float z);
  TModellingForm* F;
  QWidget* fdInner_ = nullptr;
  QGridLayout* fdGrid_ = nullptr;
};

// The editor of a modelling window.
TModellingEditor* ModellingEditor(const TModellingForm* form);
