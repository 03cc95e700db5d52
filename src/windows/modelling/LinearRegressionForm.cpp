/*
 * Shows two travel-time series with their fitted segments and lets the user move the boundaries
 * between segments with the mouse. Mouse events from the image view pass through handlers that
 * rebuild the plot scaling from the present image size and hand it to the regression functions,
 * which work on the shared LinearRegression data. When a drag moves a boundary, the whole image is
 * drawn again. Points and segments must be filled in before RunLinearRegressionWindow is called,
 * because the first drawing takes place before the window is shown.
 */
#include "windows/modelling/LinearRegressionForm.h"

#include "modelling/ModelRecord.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/OwnedModalRun.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/modelling/LinearRegressionSegments.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A QPointer turns null by itself when the form is destroyed, so LinearRegressionForm() gives null
// after the modal run without any reset here.
QPointer<TLinearRegressionForm> theForm;

} // namespace

TLinearRegressionForm* LinearRegressionForm() { return theForm.data(); }

TLinearRegressionForm::TLinearRegressionForm(QWidget* parent)
    : TShellForm("LinearRegressionForm", "velocity determination using linear regression", parent) {
  auto* layout = new QHBoxLayout(this);
  Image1View = new TImageMouseView(&Image1, this);
  Image1View->setObjectName("Image1");
  Image1View->setMinimumSize(300, 200);
  layout->addWidget(Image1View, 1);
  auto* side = new QVBoxLayout;
  ShowCoordinates1 = new QListWidget(this);
  ShowCoordinates1->setObjectName("ShowCoordinates1");
  ShowCoordinates1->setMaximumWidth(160);
  // The read-out's three lines, filled by the first move over the image.
  for (const char* line : {"x:", "y:", "m:"}) ShowCoordinates1->addItem(line);
  side->addWidget(ShowCoordinates1);
  TakeOverButton = new QPushButton("take over", this);
  TakeOverButton->setObjectName("TakeOverButton");
  side->addWidget(TakeOverButton);
  CloseButton = new QPushButton("close", this);
  CloseButton->setObjectName("CloseButton");
  side->addWidget(CloseButton);
  side->addStretch();
  layout->addLayout(side);
  resize(720, 480);

  Image1View->OnMouseDown = [this](int x, int y) { Image1MouseDown(x, y); };
  Image1View->OnMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
  Image1View->OnMouseUp = [this](int x, int y) { Image1MouseUp(x, y); };
  Image1View->OnResize = [this] { FormResize(); };
  // Drawing goes to Image1 and reaches the screen in a second step: Repaint calls this hook, which
  // schedules the view's update.
  Image1.OnRepaint = [this] { Image1View->update(); };
  connect(TakeOverButton, &QPushButton::clicked, this, [this] { TakeOverButtonClick(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
}

// Without a model the wave code counts as 0, which gives scale 1 and matches the "ns" that
// TimeUnit returns in that case.
float TLinearRegressionForm::VelocityScale() const {
  return RegressionVelocityScale(Modelling.ModelData ? Modelling.ModelData->WaveCode : 0);
}

// The limit of 10 must agree with RegressionVelocityScale, or the times and velocities shown would
// be in units that do not fit together.
std::string TLinearRegressionForm::TimeUnit() const {
  return Modelling.ModelData && Modelling.ModelData->WaveCode >= 10 ? "ms" : "ns";
}

// Serves as the general redraw too, after a drag and before the first showing. The size is held at
// 1 or more so that a collapsed view still gives a usable image.
void TLinearRegressionForm::FormResize() {
  Image1.SetBounds(std::max(1, Image1View->width()), std::max(1, Image1View->height()));
  const TRegressionPlot plot = RegressionPlotFor(Image1.Width(), Image1.Height());
  DrawLinearRegression(Image1.Canvas(), plot, true, TimeUnit(), VelocityScale());
  Image1.Repaint();
}

void TLinearRegressionForm::Image1MouseDown(int x, int) {
  StartRegressionDrag(RegressionPlotFor(Image1.Width(), Image1.Height()), x);
}

void TLinearRegressionForm::Image1MouseUp(int, int) { LinearRegression.Dragging = false; }

void TLinearRegressionForm::Image1MouseMove(int x, int y) {
  const TRegressionPlot plot = RegressionPlotFor(Image1.Width(), Image1.Height());
  if (!plot.Scaled()) return;
  const auto lines = RegressionReadout(plot, x, y, TimeUnit(), Modelling.ModelData != nullptr, VelocityScale());
  ShowCoordinates1->clear();
  for (const std::string& line : lines) ShowCoordinates1->addItem(platform::AnsiToQString(line));
  // The drag reports true only when a boundary really moved to another point, which saves a redraw
  // for each small mouse step.
  if (LinearRegression.Dragging && DragRegressionBoundary(plot, x)) FormResize();
}

// Each early return leaves the window open with nothing written; only a successful transfer closes
// it with accept.
void TLinearRegressionForm::TakeOverButtonClick() {
  if (!Modelling.ModelData) return;
  const std::int32_t layer = Modelling.ActualLayer;
  if (layer < 1 || layer > kModelLayers) return;
  if (!TakeOverRegressionVelocities(Modelling.ModelData->Layers[layer], VelocityScale())) return;
  accept();
}

// Closing also takes the velocities over. After a successful transfer accept has already hidden
// the window, so reject runs only when nothing was transferred, and the modal result tells the two
// cases apart.
void TLinearRegressionForm::CloseButtonClick() {
  TakeOverButtonClick();
  if (isVisible()) reject();
}

int RunLinearRegressionWindow(QWidget* parent) {
  theForm = new TLinearRegressionForm(parent);
  TLinearRegressionForm* form = theForm.data();
  // Clears a drag left over from an earlier run, so that the first mouse move does not shift a
  // boundary.
  LinearRegression.Dragging = false;
  form->FormResize();
  return platform::RunOwnedModal("LinearRegressionForm", form);
}
