// The print preview: the paper of the current printer to scale with the
// rectangle of the plot and the header boxes of one print page. Boxes are
// placed and sized with the mouse and edited in the controls; pages are
// switched, header files loaded, added and saved, the page zoomed, and the
// print started from here. Opened modally by the print setup's "Preview"
// and freed afterwards; the header pages outlive it.
#pragma once
#include "graphics/Canvas.h"
#include "graphics/printing/PrintPreview.h"
#include "windows/shell/WindowRegistry.h"

#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TImageControl;
class TKorvexPrint;

struct TPrintPreviewState {
  // Step in cm of every up/down button.
  float HeaderStep = 0.1f;
};
inline TPrintPreviewState PrintPreviewState;

class TPrintPreviewForm : public TShellForm {
  Q_OBJECT
public:
  // setup: the print setup that opened the preview and confirms its print.
  explicit TPrintPreviewForm(TKorvexPrint* setup, QWidget* parent = nullptr);

  // Measures the print, makes the page buffers and draws the first page.
  void Open();
  void DrawPreview(bool refreshPicture, bool drawPicture);
  // The controls of the selected box into the current page, and back.
  void StoreBoxControls();
  void ShowBoxControls();
  // Mouse on the image, in image pixels.
  void ImageMouseDown(int x, int y);
  void ImageMouseMove(int x, int y);
  void ImageMouseUp(int x, int y);
  const TPreviewMapping& Mapping() const { return mapping_; }
  int SelectedBox() const;

  // The file the header-file or picture dialog chose.
  std::string ChosenFileName;

  struct TLinePanel {
    QLineEdit *Text = nullptr, *X = nullptr, *Y = nullptr;
    QPushButton* Font = nullptr;
    QWidget *XUpDown = nullptr, *YUpDown = nullptr;
  };
  std::array<TLinePanel, 6> Lines;
  QGroupBox *BoxParameters = nullptr, *BoxPanel = nullptr, *ControlPanel = nullptr;
  QLineEdit *XposEdit = nullptr, *YposEdit = nullptr, *WidthEdit = nullptr, *HeightEdit = nullptr;
  QWidget *XPosUpDown = nullptr, *YPosUpDown = nullptr, *WidthUpDown = nullptr, *HeightUpDown = nullptr;
  QSpinBox *BoxFrameStyle = nullptr, *DegreeEdit = nullptr, *BoxNumberEdit = nullptr,
           *PrintPageNumber = nullptr;
  QPushButton* BoxFrameColor = nullptr;
  QPushButton* BoxFillColor = nullptr;
  QCheckBox *BoxTransparentBox = nullptr, *BoxPCXFileBox = nullptr;
  QListWidget* ShowCoordinates = nullptr;
  QToolButton *ResetPlotButton = nullptr, *ZoomButton = nullptr, *PlotButton = nullptr;
  QPushButton *PrintButton = nullptr, *CloseButton = nullptr;
  QLineEdit* ChangeSizeEdit = nullptr;
  QLabel* PrintPageLabel = nullptr;
  QPushButton *ResetActHeader = nullptr, *resetAllHeaders = nullptr, *LoadHeader = nullptr;
  QPushButton *SaveHeader = nullptr, *AddHeader = nullptr, *TakeOver = nullptr;
  QScrollArea* ScrollBox = nullptr;
  TImageControl* Image1 = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void BuildLinePanels();
  void BuildBoxPanel();
  void BuildControlPanel();
  void Connect();
  void ConnectLinePanel(int line);
  // A change of a box or line control while the controls are ready.
  void ControlChanged();
  void StepBox(int field, int sign);
  void StepLine(int line, bool y, int sign);
  void FitImage();
  void ShowCoordinatesOf(int x, int y);
  void ZoomTo(const TRect& rect);
  void DrawRubberBand();
  void PageChanged(int page);
  void ResetActHeaderClick();
  void ResetAllHeadersClick();
  void HeaderFileClick(int kind);
  void BitmapBoxClick();
  void ColorClick(bool frame);
  void FontClick(int line);
  void PrintButtonClick();
  void PictureNotRead(int box);

  TKorvexPrint* setup_;
  TPreviewMapping mapping_;
  bool controlsReady_ = false, bitmapCheckArmed_ = true;
  bool zoomMode_ = false, mouseDown_ = false, resizing_ = false;
  int selectedBox_ = 0, lastX_ = 0, lastY_ = 0;
  int downX_ = 0, downY_ = 0, moveX_ = 0, moveY_ = 0;
  int pageCount_ = 1;
  bool redrawAfterPicture_ = false;
  // The calling window's picture as the clipboard held it.
  std::unique_ptr<TBitmap> callerPicture_;
  const TPrintCallerPicture* Caller() const;
  const TBitmap* CallerPictureFromClipboard();
};
