// The modelling window `TModellingForm` (instance `Windows.ModellingForm`,
// made by the main window's "modelling" on first use and freed when
// closed): the layered 2D model in an image with zoom rectangle and scroll
// bars, the model range and header panel, the model files, the reset of the
// view and of the model, the copy to the clipboard, and beside it the point
// table window. The model, its files and drawing are modelling/.
#pragma once
#include "graphics/Canvas.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/shell/WindowRegistry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QToolButton;
class TModelTableForm;
class TModellingRasterCommands;
class TModellingTravelTimeImage;
class TModellingTwoPointVelocity;

class TModellingForm : public TLanguageMenuForm {
  Q_OBJECT
public:
  explicit TModellingForm(QWidget* parent = nullptr);
  ~TModellingForm() override;

  void FormShow();
  void FormActivate();
  void FormClose() override;

  void loadmodel1Click();
  // file becomes the current model with its FD and tomography parameters,
  // shown over its whole range; false (with the message) when it cannot be
  // read.
  bool OpenModelFile(const std::string& file);
  void savemodel1Click();
  void ResetButtonClick();
  void ResetPlotButtonClick();
  void CopyToClipboardButtonClick();
  void ManualZoomButtonClick();
  void TopographyBoxClick();
  void WaveTypeBoxChange();
  // Panel into the window values and the model header; false when an edit
  // holds no number (the conversion error was shown).
  bool TakeOverPanelValues();
  void ShowParametersInPanel();
  // The model drawn anew into Image1.
  void RedrawModel(bool checkBounds);
  // The point table window, made and shown when missing or hidden.
  TModelTableForm* ShowModelTable();

  // What the open dialog "ModelOpenDialog" chose.
  std::string DialogFile;

  QAction* loadmodel1 = nullptr;
  QAction* savemodel1 = nullptr;
  QAction* resetmodel1 = nullptr;
  QAction* ProjectDir1 = nullptr;
  QAction* exit1 = nullptr;
  QAction* exit3 = nullptr;
  QAction* showmodelpoints1 = nullptr;
  QAction* showmodellayers1 = nullptr;
  QAction* modelparameters1 = nullptr;
  QAction* Reset1 = nullptr;
  QAction* ManualZoom1 = nullptr;
  QAction* copytoclipboard1 = nullptr;
  // Twins of the "FD", "ray" and "Tomo" buttons: ticked is the one pressed
  // last while it is down.
  QAction* FDParameter1 = nullptr;
  QAction* rayParameter1 = nullptr;
  QAction* TomographyParameter1 = nullptr;
  // Twin of the speed button "v-line" (ModellingTwoPointVelocity).
  QAction* velocityadaptation1 = nullptr;
  QAction* Textfont1 = nullptr;
  QAction* Numberfont1 = nullptr;
  QAction* SymbolFont1 = nullptr;
  QAction* GlobalSettings1 = nullptr;
  QAction* content1 = nullptr;
  QAction* info1 = nullptr;
  QAction* About1 = nullptr;

  QListWidget* ShowCoordinates = nullptr;
  QLineEdit* XMinEdit = nullptr;
  QLineEdit* XMaxEdit = nullptr;
  QLineEdit* ZMinEdit = nullptr;
  QLineEdit* ZMaxEdit = nullptr;
  QComboBox* WaveTypeBox = nullptr;
  QLineEdit* FileNameEdit = nullptr;
  QToolButton* ProjectDirSpeedButton = nullptr;
  QToolButton* CopyToClipboardButton = nullptr;
  QToolButton* ResetPlotButton = nullptr;
  QToolButton* ManualZoomButton = nullptr;
  QToolButton* LoadButton = nullptr;
  QToolButton* SaveButton = nullptr;
  // Plain buttons, so that the control check sees whether they act (a tool
  // button always has Qt's own receivers). "print" prints the model
  // (ModellingPrint), "FD" shows the FD panel (ModellingRasterCommands).
  QPushButton* PrintButton = nullptr;
  QToolButton* ResetButton = nullptr;
  QPushButton* TomographyButton = nullptr;
  QPushButton* FDButton = nullptr;
  QPushButton* RayButton = nullptr;
  // Down: a line dragged on the travel-time image reads its velocity.
  QToolButton* Line2PointsAdaptation = nullptr;
  QSpinBox* LayerNumberEdit = nullptr;
  QCheckBox* AltitudeBox = nullptr;
  QLineEdit* AltitudeReferenceEdit = nullptr;
  QLineEdit* YCoordEdit = nullptr;
  QComboBox* LayerTypeBox = nullptr;
  QCheckBox* ModelOldFormat = nullptr;
  QCheckBox* TopographyBox = nullptr;

  TImageMouseView* Image1View = nullptr;
  QScrollBar* HorScrollBar1 = nullptr;
  QScrollBar* VerScrollBar1 = nullptr;
  TImage Image1;

  // The travel-time image below the model image, its controls and the
  // rays drawn into the model image (ModellingTravelTimeImage).
  TModellingTravelTimeImage* TravelTimes = nullptr;

  QPointer<TModelTableForm> ModelTableForm;
  // Fill, additional rasters, raster export and import, the FD panel's
  // raster boxes and critical values.
  TModellingRasterCommands* RasterCommands = nullptr;
  TModellingTwoPointVelocity* TwoPointVelocity = nullptr;

  // The zoom rectangle.
  bool ManualZoomActive = false, ZoomRectangleActive = false;
  int ZoomStartX = 0, ZoomStartY = 0, ZoomLastX = 0, ZoomLastY = 0;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void DrawZoomRectangle();
  void ApplyScrollBars();
  bool oldFormat_ = false;
};
