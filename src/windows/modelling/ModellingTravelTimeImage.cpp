/*
 * Adds a travel-time image to the modelling window, below the model and tied to its scroll range,
 * and draws the measured and calculated travel times there. PlotTravelTimesAndRays fills it on a
 * redraw: PlotSet paints a set with its axes and, for the calculated set, the rays on the model
 * image, then DrawStatisticsFor writes the difference text on top. Planner functions return lines
 * and crosses in pixels, which Paint puts on a canvas, so screen and printed page share the same
 * code. Both also share the scale and counters in TravelTimeImage, so the time range must be
 * computed before a set is plotted.
 */
#include "windows/modelling/ModellingTravelTimeImage.h"

#include "datafile/UnitFactors.h"
#include "graphics/PlotAxes.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/ModelParameters.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/TomographyParameters.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelRecord.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "platform/widgets/FormHelpers.h"
#include "traveltimes/TravelTimeComparison.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingPrint.h"
#include "windows/modelling/ModellingRayPanel.h"
#include "windows/modelling/ModellingTomographyPanel.h"
#include "windows/cube3d/Cube3DForm.h"
#include "cube3d/CubeViewState.h"
#include "graphics/TraceDrawing.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

namespace {

// Returns the widget it was given, so that creating, naming and storing it fit into one
// expression.
template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The pick counts are kept beside the records, not in them, so the counts passed on to the
// planners and the pairing go through here first.
std::int32_t Usable(const TotalLineGraphRecord& set, std::int32_t count) { return UsablePickCount(set, count); }

// The plot slot whose options the modelling window's images follow.
constexpr int kModelPlotSlot = 7;

// False while no model data are loaded. Wave codes from 10 upwards count as seismic, which makes
// the time axis read ms instead of ns.
bool Seismic() { return Modelling.ModelData && Modelling.ModelData->WaveCode > 9; }

// Converts the plot velocity with the factor for the chosen velocity dimension. The dimension is
// passed as a local copy, so the setting itself cannot change in the call.
float ReductionVelocity() {
  float factor = 1, perBase = 1;
  std::string unit = Settings.VelocityDimension;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  return factor * Settings.PlotVelocity;
}

} // namespace

// The form's first pair of scroll bars and the ray panel, with its travel-time menu, must exist
// before this runs, as they are used here without a check. The print hooks are global, so a window
// built later takes them over.
TModellingTravelTimeImage::TModellingTravelTimeImage(TModellingForm* form) : QObject(form), form_(form) {
  setObjectName("TravelTimeImage");
  // The hook outlives a closed window; nothing is printed then.
  ModellingPrintHooks.DrawTravelTimesOnCanvas = [self = QPointer<TModellingTravelTimeImage>(this)](
                                                    TCanvas& c, int kind, int left, int top, int width, int height,
                                                    int axisLength) {
    if (self) self->PrintSet(c, kind, left, top, width, height, axisLength);
  };
  ModellingPrintHooks.DrawRaysOnCanvas = [self = QPointer<TModellingTravelTimeImage>(this)](
                                             TCanvas& c, int left, int top, int right, int bottom) {
    if (self) self->PrintRays(c, left, top, right, bottom);
  };
  Image2View = new TImageMouseView(&Image2, form);
  Image2View->setObjectName("Image2");
  Image2.OnRepaint = [this] { Image2View->update(); };
  HorScrollBar2 = Named(new QScrollBar(Qt::Horizontal, form), "HorScrollBar2");
  VerScrollBar2 = Named(new QScrollBar(Qt::Vertical, form), "VerScrollBar2");
  // These stay hidden until ArrangeTravelTimeImage finds one of the two travel-time sets switched
  // on.
  for (QWidget* w : {static_cast<QWidget*>(Image2View), static_cast<QWidget*>(HorScrollBar2),
                     static_cast<QWidget*>(VerScrollBar2)})
    w->hide();
  // The second pair moves the shown range as the first one does.
  for (const auto& [second, first] :
       {std::pair{HorScrollBar2, form->HorScrollBar1}, std::pair{VerScrollBar2, form->VerScrollBar1}}) {
    QScrollBar* a = first;
    QScrollBar* b = second;
    connect(a, &QScrollBar::rangeChanged, b, [a, b] { b->setRange(a->minimum(), a->maximum()); });
    // Blocking the second bar's signals keeps this copy from being sent back to the first bar as
    // if the user had moved the second.
    connect(a, &QScrollBar::valueChanged, b, [b](int value) {
      const QSignalBlocker block(b);
      b->setValue(value);
    });
    // While the slider is dragged the value is held back, and the release below passes it on once.
    // Arrow keys, wheel and clicks in the groove take effect at once.
    connect(b, &QScrollBar::valueChanged, a, [a, b](int value) {
      if (!b->isSliderDown()) a->setValue(value);
    });
    connect(b, &QScrollBar::sliderReleased, a, [a, b] { a->setValue(b->value()); });
  }
  // Only the bounds are set here. The picture behind them gets the new size in
  // PlotTravelTimesAndRays, which compares the two.
  Image2View->OnResize = [this] {
    Image2.SetBounds(Image2View->width(), Image2View->height());
    form_->RedrawModel(false);
  };
  Image2View->OnMouseMove = [this](int x, int y) {
    float a = 0, b = 0;
    ModellingEditor(form_)->ShowModelReadout(x, y, a, b, 2);
  };

  // The display items of the travel-time menu.
  TModellingRayPanel* rays = Rays();
  QMenu* menu = nullptr;
  // The menu is found through the action it contains, so datatraveltimes1 must already be in a
  // menu here. The items below are inserted into it.
  for (QObject* o : rays->datatraveltimes1->associatedObjects())
    if (auto* m = qobject_cast<QMenu*>(o)) menu = m;
  // Each item goes directly before the given action, so with the same action the items appear in
  // the order of the calls. They are checked before their signals are connected and therefore
  // cause no redraw.
  const auto item = [menu](const char* name, const char* text, QAction* before) {
    auto* a = new QAction(text, menu);
    a->setObjectName(name);
    a->setCheckable(true);
    a->setChecked(true);
    menu->insertAction(before, a);
    return a;
  };
  showtraveltimepoints2 = item("showtraveltimepoints2", "show calc. traveltimepoints", rays->Resettraveltimesrays1);
  showtraveltimelines1 = item("showtraveltimelines1", "sho&w calc. traveltimelines", rays->Resettraveltimesrays1);
  showtraveltimepoints1 = item("showtraveltimepoints1", "show data traveltimepoints", rays->Resettraveltimesrays1);
  showtraveltimelines0 = item("showtraveltimelines0", "show data traveltimelines", rays->Resettraveltimesrays1);
  for (QAction* a : {showtraveltimepoints1, showtraveltimepoints2, showtraveltimelines0, showtraveltimelines1,
                     rays->calcrays1})
    connect(a, &QAction::toggled, this, [this] { form_->RedrawModel(false); });
  // Showing a set may show the image, hiding both hides it.
  for (QAction* a : {rays->datatraveltimes1, rays->calctraveltimes1})
    connect(a, &QAction::toggled, this, [this] {
      ArrangeTravelTimeImage();
      form_->RedrawModel(false);
    });

  // Projection, highlighted shot and ray colouring in the edit panel.
  QWidget* edit = form->findChild<QWidget*>("EditPanel");
  auto* row = new QWidget(edit);
  row->setObjectName("TravelTimeDisplayRow");
  auto* r = new QHBoxLayout(row);
  r->setContentsMargins(0, 0, 0, 0);
  TravelTimeProject = Named(new QGroupBox(row), "TravelTimeProject");
  TravelTimeProject->setFlat(true);
  auto* pr = new QHBoxLayout(TravelTimeProject);
  pr->setContentsMargins(0, 0, 0, 0);
  pr->addWidget(new QLabel("traveltimes", TravelTimeProject));
  TravelTimeProjectGroup = new QButtonGroup(TravelTimeProject);
  int id = 0;
  // The button ids 0, 1 and 2 for x, y and z are the values Project() returns and the planners
  // receive, so the order of the texts matters. The first button starts checked.
  for (const char* text : {"x-project", "y-project", "z-project"}) {
    auto* b = new QRadioButton(text, TravelTimeProject);
    b->setChecked(id == 0);
    TravelTimeProjectGroup->addButton(b, id++);
    pr->addWidget(b);
  }
  r->addWidget(TravelTimeProject);
  Panel9 = Named(new QWidget(row), "Panel9");
  auto* p9 = new QHBoxLayout(Panel9);
  p9->setContentsMargins(0, 0, 0, 0);
  p9->addWidget(new QLabel("highlighted shot", Panel9));
  ViewShotNumberInBold = Named(new QSpinBox(Panel9), "ViewShotNumberInBold");
  // 0 means that no shot is highlighted: PlotRays makes its extra pass only for numbers above 0.
  ViewShotNumberInBold->setRange(0, 32767);
  p9->addWidget(ViewShotNumberInBold);
  ViewShotNumberReset = Named(new QPushButton("0", Panel9), "ViewShotNumberReset");
  ViewShotNumberReset->setToolTip("resets the actual shot number to 0");
  ViewShotNumberReset->setMaximumWidth(28);
  p9->addWidget(ViewShotNumberReset);
  ViewShotNumberInBoldWithoutOtherShots =
      Named(new QCheckBox("hide other shots", Panel9), "ViewShotNumberInBoldWithoutOtherShots");
  p9->addWidget(ViewShotNumberInBoldWithoutOtherShots);
  r->addWidget(Panel9);
  colorrayPanel = Named(new QWidget(row), "colorrayPanel");
  auto* cr = new QHBoxLayout(colorrayPanel);
  cr->setContentsMargins(0, 0, 0, 0);
  colorraysbasedontraveltimedifferences1 =
      Named(new QCheckBox("color rays on dt's", colorrayPanel), "colorraysbasedontraveltimedifferences1");
  cr->addWidget(colorraysbasedontraveltimedifferences1);
  cr->addWidget(new QLabel("factor", colorrayPanel));
  colorraySpinEdit = Named(new QSpinBox(colorrayPanel), "colorraySpinEdit");
  colorraySpinEdit->setRange(0, 10000);
  colorraySpinEdit->setValue(100);
  cr->addWidget(colorraySpinEdit);
  ColorRayResetButton = Named(new QPushButton("100", colorrayPanel), "ColorRayResetButton");
  ColorRayResetButton->setToolTip("resets the factor for the ray colouring to 100");
  ColorRayResetButton->setMaximumWidth(40);
  cr->addWidget(ColorRayResetButton);
  // Visibility is more than looks here: PlotRays and DrawStatisticsFor colour the rays only while
  // this panel is not hidden. DifferencesClick shows and hides it.
  colorrayPanel->hide();
  // In the row of the amount edit, so that the model image keeps its
  // height.
  // The colouring after the extrapolation buttons below.
  QBoxLayout *amountRow = nullptr, *buttonRow = nullptr;
  // Relies on the order of the rows in Panel6, the amount edit first and the buttons second. With
  // fewer than two rows both pointers stay null and the fallback below is used.
  if (QWidget* panel6 = edit ? edit->findChild<QWidget*>("Panel6") : nullptr)
    if (QLayout* rows = panel6->layout(); rows && rows->count() > 1) {
      amountRow = qobject_cast<QBoxLayout*>(rows->itemAt(0)->layout());
      buttonRow = qobject_cast<QBoxLayout*>(rows->itemAt(1)->layout());
    }
  if (amountRow && buttonRow) {
    row->setParent(amountRow->parentWidget());
    // Index count - 1 lies before the last item, which therefore stays at the end: with four items
    // the row becomes the fourth and the old last one the fifth.
    amountRow->insertWidget(amountRow->count() - 1, row);
    colorrayPanel->setParent(buttonRow->parentWidget());
    // Hidden again after the change of parent, so that the layout does not show it before a
    // differences mode is on.
    colorrayPanel->hide();
    buttonRow->insertWidget(buttonRow->count() - 1, colorrayPanel);
  } else if (edit && edit->layout()) {
    // Without the two rows the colouring controls join the others in one row at the end of the
    // edit panel.
    r->addWidget(colorrayPanel);
    edit->layout()->addWidget(row);
  }

  connect(TravelTimeProjectGroup, &QButtonGroup::idClicked, this, [this] { form_->RedrawModel(false); });
  // With a differences mode on, the text is written again for the highlighted shot alone.
  // DrawStatisticsFor only draws on the canvas, so the view has to be told to repaint.
  connect(ViewShotNumberInBold, &QSpinBox::valueChanged, this, [this] {
    form_->ResetPlotButtonClick();
    TModellingRayPanel* rays = Rays();
    if (rays->differencesall1->isChecked() || rays->differencesprojection1->isChecked()) {
      DrawStatisticsFor(true);
      Image2View->update();
    }
  });
  // Works through the spin box's change signal, so a click while the value is already 0 does
  // nothing.
  connect(ViewShotNumberReset, &QPushButton::clicked, this, [this] { ViewShotNumberInBold->setValue(0); });
  connect(ViewShotNumberInBoldWithoutOtherShots, &QCheckBox::toggled, this, [this] { form_->RedrawModel(false); });
  // Reacts to the user's click only, not to a check state set by code. Colouring needs paired
  // travel times, so without a differences mode the one for all coordinates is switched on first,
  // which also asks for the position bin.
  connect(colorraysbasedontraveltimedifferences1, &QCheckBox::clicked, this, [this](bool on) {
    TModellingRayPanel* rays = Rays();
    if (on && !rays->differencesall1->isChecked() && !rays->differencesprojection1->isChecked()) {
      rays->differencesall1->setChecked(true);
      DifferencesClick(true);
    }
    form_->RedrawModel(false);
  });
  connect(colorraySpinEdit, &QSpinBox::valueChanged, this, [this] { form_->RedrawModel(false); });
  connect(ColorRayResetButton, &QPushButton::clicked, this, [this] { colorraySpinEdit->setValue(100); });
  BuildShowRaysControls();
}

// Puts "check rays" into a box with the three new controls and gives that box the button's old
// grid cell. If the tomography panel, the button or its grid layout is missing, it returns before
// creating any of them.
void TModellingTravelTimeImage::BuildShowRaysControls() {
  auto* tomo = form_->findChild<TModellingTomographyPanel*>("TomographyPanel");
  if (!tomo || !tomo->CheckRaysButton) return;
  QWidget* parent = tomo->CheckRaysButton->parentWidget();
  auto* grid = qobject_cast<QGridLayout*>(parent->layout());
  if (!grid) return;
  int row = 0, col = 0, rowSpan = 0, colSpan = 0;
  // The position must be read while the button is still in the grid, because afterwards the grid
  // no longer knows its index.
  grid->getItemPosition(grid->indexOf(tomo->CheckRaysButton), &row, &col, &rowSpan, &colSpan);
  // Beside "check rays": both look at the same data file.
  auto* box = new QWidget(parent);
  // Four controls: in a narrow panel they wrap onto a second row.
  auto* r = new platform::TWrappingRowLayout(box);
  r->setContentsMargins(0, 0, 0, 0);
  grid->removeWidget(tomo->CheckRaysButton);
  tomo->CheckRaysButton->setParent(box);
  r->addWidget(tomo->CheckRaysButton);
  ShowRaysButton = Named(new QPushButton("show rays", box), "ShowRaysButton");
  r->addWidget(ShowRaysButton);
  ShowColorRays = Named(new QCheckBox("colored", box), "ShowColorRays");
  r->addWidget(ShowColorRays);
  ShowOnlyShotRec = Named(new QCheckBox("only shot/rec.", box), "ShowOnlyShotRec");
  r->addWidget(ShowOnlyShotRec);
  grid->addWidget(box, row, col, rowSpan, colSpan);
  connect(ShowRaysButton, &QPushButton::clicked, this, [this] { ShowRaysButtonClick(); });
  // Both boxes are read by the next "show rays" (the cube window reads
  // "colored" when it loads its data again).
  platform::MirrorCheck(ShowColorRays, CubeView.ShowColorRays);
  platform::MirrorCheck(ShowOnlyShotRec, onlyShotRec_);
}

// Takes one of two ways. With the 3D box checked the rays go to the cube window, otherwise they
// are drawn over the model image by a redraw.
void TModellingTravelTimeImage::ShowRaysButtonClick() {
  // The panel's edits must be accepted first, since the file name, step and velocity limits used
  // for the rays are read from the stored values.
  if (!form_->TakeOverPanelValues()) return;
  auto* tomo = form_->findChild<TModellingTomographyPanel*>("TomographyPanel");
  if (!tomo) return;
  if (tomo->Tomo3DCheck->isChecked()) {
    // The shared cube state is filled before the window opens, so the file name and the colour
    // choice are already in place for it.
    CubeView.ModellingRayFileName = tomo->TomographyDataFileName;
    CubeView.ShowColorRays = ShowColorRays->isChecked();
    TCube3DForm* cube = TCube3DForm::Open(6, form_);
    cube->PlotTomographyRaysInto3DCube(tomo->TomographyDataFileName, ShowColorRays->isChecked());
    return;
  }
  // The flag holds for this one redraw only, so the plotting has to happen inside the call. The
  // next ordinary redraw leaves the rays out again, while tomographyRaysShown_ keeps what was
  // drawn last for printing.
  showTomographyRays_ = true;
  form_->RedrawModel(false);
  showTomographyRays_ = false;
}

// Draws the rays of the tomography data file on the given target, which is the model image or a
// printed page. Without a file name, or when no plan can be made, it draws nothing.
void TModellingTravelTimeImage::PlotTomographyDataRays(const TRayTarget& t) {
  auto* tomo = form_->findChild<TModellingTomographyPanel*>("TomographyPanel");
  if (!tomo || tomo->TomographyDataFileName.empty()) return;
  const TModelImageGlobals& m = ModelImage;
  TTomographyRayView v;
  v.ZoomXMin = m.ZoomXMin, v.ZoomZMin = m.ZoomZMin, v.XPerPixel = m.XPerPixel, v.ZPerPixel = m.ZPerPixel;
  v.Left = t.Left, v.Top = t.Top;
  v.Step = TomographyParameters.ShowRayStep;
  // Index 0 of this box sets YAsDepth here, while PlotRays tests the same box for index 1 to set
  // SecondIsZ.
  v.YAsDepth = Rays()->SecCoordBox->currentIndex() == 0;
  v.Seismic = Seismic();
  v.OnlyEnds = onlyShotRec_;
  v.Coloured = ShowColorRays->isChecked();
  v.VMin = TomographyParameters.ShowRayMinVelocity, v.VMax = TomographyParameters.ShowRayMaxVelocity;
  v.ColorIndexBase = PlotSettings.ColorIndexBase;
  v.LineColor = Settings.SymbolFont.Color;
  TCanvas& c = *t.Canvas;
  // The font has to be set before the text height is measured, since the size of the crosses
  // follows from it. The division drops the rest, so a height of 20 gives a half width of 3.
  c.Font = Settings.SymbolFont;
  v.CrossHalf = c.TextHeight("x") / 6;
  TDisplayPlan plan;
  if (!PlanTomographyDataRays(tomo->TomographyDataFileName, v, plan)) return;
  // With colouring on, the planner leaves a palette index in Color, which must become a real
  // colour exactly once before painting. Without it the lines already carry LineColor.
  if (v.Coloured)
    for (TDisplayLine& l : plan.Lines) l.Color = PaletteEntryColor(static_cast<int>(l.Color));
  Paint(c, plan);
  c.Pen = TPen{};
}

// Looks the panel up by name on each call and keeps no pointer. The result is null if the form has
// no such child, and the callers here use it unchecked.
TModellingRayPanel* TModellingTravelTimeImage::Rays() const {
  return form_->findChild<TModellingRayPanel*>("RayPanel");
}

// The button group reports -1 when no button is checked, which becomes 0, the x projection.
int TModellingTravelTimeImage::Project() const { return std::max(0, TravelTimeProjectGroup->checkedId()); }

// Call this after either set is switched on or off. One checked set is enough to show the image
// with its scroll bars, and a stretch of 0 gives the height back to the model.
void TModellingTravelTimeImage::ArrangeTravelTimeImage() {
  TModellingRayPanel* rays = Rays();
  const bool shown = rays->datatraveltimes1->isChecked() || rays->calctraveltimes1->isChecked();
  Image2View->setVisible(shown);
  HorScrollBar2->setVisible(shown);
  VerScrollBar2->setVisible(shown);
  // Both images then share the height equally.
  if (Grid) Grid->setRowStretch(2, shown ? 1 : 0);
}

// Finds the time range of the sets that are switched on. A hidden set is passed with a count of 0,
// so its picks do not widen the range. PlotSet derives its time scale from the result, so this has
// to run before plotting.
void TModellingTravelTimeImage::ComputeTravelTimeViewRange() {
  TModellingRayPanel* rays = Rays();
  const bool data = rays->datatraveltimes1->isChecked(), calc = rays->calctraveltimes1->isChecked();
  if (data) rays->DataTravelTimes.LineGraphHeader.PickColor = 0;
  TravelTimeViewRange(rays->DataTravelTimes.LineGraphValues.data(),
                      data ? Usable(rays->DataTravelTimes, rays->DataTravelTimeCount) : 0,
                      rays->CalculatedTravelTimes.LineGraphValues.data(),
                      calc ? Usable(rays->CalculatedTravelTimes, rays->CalculatedTravelTimeCount) : 0,
                      PlotSettings.UseReductionVelocity, ReductionVelocity(), TravelTimeImage.TimeViewStart,
                      TravelTimeImage.TimeViewEnd);
}

// Stores the converted plot velocity that PlotSet uses to reduce the curves. The view range
// converts the setting directly, so call this after the velocity or its unit changes, or curves
// and range use different velocities.
void TModellingTravelTimeImage::TakePlotVelocityForReduction() { TravelTimeImage.ModelReductionVelocity = ReductionVelocity(); }

// Lines come first, so the crosses lie on top of them. The pen keeps the colour and width of the
// last item, which is why PlotSet resets it before the axes are drawn.
void TModellingTravelTimeImage::Paint(TCanvas& c, const TDisplayPlan& plan) {
  std::vector<TPoint> points;
  for (const TDisplayLine& l : plan.Lines) {
    c.Pen.Color = l.Color;
    c.Pen.Width = l.Width;
    points.clear();
    for (const auto& [x, y] : l.Points) points.push_back(TPoint{x, y});
    c.Polyline(points);
  }
  for (const TDisplayCross& x : plan.Crosses) {
    c.Pen.Color = x.Color;
    c.Pen.Width = x.Width;
    for (int k = 0; k < 2; ++k) {
      const auto s = x.Stroke(k);
      c.MoveTo(s.first.first, s.first.second);
      c.LineTo(s.second.first, s.second.second);
    }
  }
}

// Draws the travel times on Image2 and, by way of PlotSet, the rays on the model image. The
// tomography rays come before the first return, so they appear even when both sets are switched
// off.
void TModellingTravelTimeImage::PlotTravelTimesAndRays() {
  TModellingRayPanel* rays = Rays();
  const bool data = rays->datatraveltimes1->isChecked(), calc = rays->calctraveltimes1->isChecked();
  // Cleared before any return, so no lines of an earlier plot remain when this one writes none.
  StatisticsLines.clear();
  tomographyRaysShown_ = showTomographyRays_;
  if (showTomographyRays_) PlotTomographyDataRays(ScreenRayTarget());
  if (!data && !calc) return;
  // The first pair's range may have been set with its signals blocked.
  for (const auto& [b, a] : {std::pair{HorScrollBar2, form_->HorScrollBar1}, std::pair{VerScrollBar2, form_->VerScrollBar1}}) {
    const QSignalBlocker block(b);
    b->setRange(a->minimum(), a->maximum());
    b->setValue(a->value());
  }
  if (Image2.Width() <= 0 || Image2.Height() <= 0) return;
  if (Image2.Picture().Width() != Image2.Width() || Image2.Picture().Height() != Image2.Height())
    Image2.Picture().SetSize(Image2.Width(), Image2.Height());
  TCanvas& c = Image2.Canvas();
  c.Pen = TPen{};
  c.Brush = TBrush{};
  c.FillRect(TRect{0, 0, Image2.Width(), Image2.Height()});
  const TModelImageGlobals& m = ModelImage;
  TSetArea area;
  // Width and Height are the right and bottom edges of the image, margins included. Axis is the
  // length of the time axis, which is vertical for the x projection and horizontal otherwise. With
  // an image of 800 by 400, margins of 60 on the left, 40 on the right and 50 above, it is 350 or
  // 700 pixels.
  area.Left = m.AxisMarginLeft, area.Top = m.AxisMarginTop, area.Right = m.AltitudeAxisWidth;
  area.Width = Image2.Width(), area.Height = Image2.Height();
  area.Axis = Project() == 0 ? area.Height - area.Top : area.Width - area.Left - area.Right;
  // The calculated set is drawn first, so the data picks lie over it. The statistics follow last,
  // because they write over the plot and use the ray counts that the calculated set's drawing has
  // just updated.
  if (calc) PlotSet(c, area, rays->CalculatedTravelTimes, rays->CalculatedTravelTimeCount, true);
  if (data) PlotSet(c, area, rays->DataTravelTimes, rays->DataTravelTimeCount, false);
  DrawStatisticsFor(false);
  Image2View->update();
  form_->Image1View->update();
}

// Kind 0 prints the data set and any other kind the calculated one. The page size is turned into
// edges, as PlotSet expects: left 100 and width 500 give a right edge of 600. With Screen off,
// PlotSet neither clears the margins nor draws rays.
void TModellingTravelTimeImage::PrintSet(TCanvas& c, int kind, int left, int top, int width, int height,
                                         int axisLength) {
  TModellingRayPanel* rays = Rays();
  TSetArea area;
  area.Left = left, area.Top = top, area.Width = left + width, area.Height = top + height, area.Axis = axisLength;
  area.Screen = false;
  if (kind == 0)
    PlotSet(c, area, rays->DataTravelTimes, rays->DataTravelTimeCount, false);
  else
    PlotSet(c, area, rays->CalculatedTravelTimes, rays->CalculatedTravelTimeCount, true);
}

// Sets the time scale, paints the curves, clears the margins on the screen and then draws the
// axes. The margins are cleared after the curves, so that curve parts running into them disappear
// and the labels stay readable.
void TModellingTravelTimeImage::PlotSet(TCanvas& c, const TSetArea& area, TotalLineGraphRecord& set,
                                        std::int32_t count, bool computed) {
  const TModelImageGlobals& m = ModelImage;
  TModellingRayPanel* rays = Rays();
  const int project = Project();
  const int left = area.Left, top = area.Top, right = area.Right;
  const int w = area.Width, h = area.Height;
  const int axis = area.Axis;
  auto& g = TravelTimeImage;
  // A range of 0 to 70 on 350 pixels gives 0.2 per pixel. The scale is shared, so a print replaces
  // the screen's value until the next screen plot computes it again.
  if (axis > 0) g.TimeViewPerPixel = (g.TimeViewEnd - g.TimeViewStart) / static_cast<float>(axis);
  // Written as "not greater than 0" so that a scale that is not a number is refused as well as
  // zero and negative ones.
  if (!(m.XPerPixel > 0) || !(g.TimeViewPerPixel > 0)) return;
  const bool german = Settings.AxisLanguage == 1;
  std::string timeTitle = std::string(german ? "Zeit [" : "time [") + (Seismic() ? "ms" : "ns") + "]";
  const std::string unit = Settings.DefaultDistanceUnitText;
  std::string distanceTitle = project == 0   ? (german ? "Entfernung [" : "distance [") + unit + "]"
                              : project == 1 ? (german ? "y-Achse [" : "y-axis [") + unit + "]"
                                             : (german ? "Tiefe [" : "depth [") + unit + "]";
  // The user's name replaces the whole title, unit included, for each of the three projections.
  if (Header.UserXAxisName) distanceTitle = Header.XAxisName;

  c.Font = Settings.SymbolFont;
  TTravelTimePlotView v;
  v.ZoomXMin = m.ZoomXMin, v.ZoomZMin = m.ZoomZMin, v.XPerPixel = m.XPerPixel, v.ZPerPixel = m.ZPerPixel;
  v.TimeViewStart = g.TimeViewStart, v.TimeViewPerPixel = g.TimeViewPerPixel;
  v.Left = left, v.Top = top, v.Right = right, v.ImageWidth = w, v.ImageHeight = h;
  v.Project = project;
  v.Reduction = PlotSettings.UseReductionVelocity;
  v.ReductionVelocity = g.ModelReductionVelocity;
  v.MaxPickGap = g.MaxPickGap;
  v.Pen.BoldFont = Settings.SymbolFont.Style == platform::fsBold;
  v.Pen.HighlightedShot = ViewShotNumberInBold->value();
  v.HideOtherShots = ViewShotNumberInBoldWithoutOtherShots->isChecked();
  v.MaxLinePoints = PlotSettings.MaxWiggleSamples;
  v.CrossHalf = c.TextHeight("x") / 6;
  v.Computed = computed;
  v.PickColor = static_cast<std::uint32_t>(set.LineGraphHeader.PickColor);
  // The digits in these names do not tell the sets apart: points2 and lines1 belong to the
  // calculated set, points1 and lines0 to the data set.
  v.Points = (computed ? showtraveltimepoints2 : showtraveltimepoints1)->isChecked();
  v.Lines = (computed ? showtraveltimelines1 : showtraveltimelines0)->isChecked();
  Paint(c, PlanTravelTimes(set.LineGraphValues.data(), Usable(set, count), v));

  c.Pen = TPen{};
  c.Brush = TBrush{};
  // On the page the bands left of and above the plot hold the model.
  if (area.Screen) {
    c.FillRect(TRect{0, top, left, top + axis});
    c.FillRect(TRect{0, 0, m.PlotAreaWidth + left, top});
  }
  if (PlotSettings.ShowAxis) {
    if (PlotSettings.UseReductionVelocity) AppendReductionVelocityText(timeTitle);
    c.Font = Settings.NumberFont;
    c.Brush.Style = TBrushStyle::Clear;
    // The manual increments are those of the modelling window's plot slot.
    auto& w = DisplayWindows;
    // From here on w means the display windows and no longer the image width.
    int hBand = PlotSettings.AxisLabelHeight, vBand = PlotSettings.AxisLabelWidth;
    // For the x projection the distance runs across and time runs down. For y and z time runs
    // across, and the vertical axis uses the model's z scale and z range in both cases.
    if (project == 0) {
      DrawPlotAxes(left, top - PlotSettings.AxisSpace, m.PlotAreaWidth, axis, false, hBand, vBand, c, distanceTitle,
                   PlotSettings.ShowGrid, true, 1, true, -1, w.WindowAxisIncrementX[kModelPlotSlot], m.XPerPixel,
                   m.ZoomXMax, m.ZoomXMin);
      // Taken from the settings again, so the second axis does not depend on what the first call
      // did with the band sizes.
      hBand = PlotSettings.AxisLabelHeight, vBand = PlotSettings.AxisLabelWidth;
      DrawPlotAxes(left - PlotSettings.AxisSpace, top, m.PlotAreaWidth, axis, false, hBand, vBand, c, timeTitle,
                   PlotSettings.ShowGrid, true, 1, false, 1, w.WindowAxisIncrementZ[kModelPlotSlot],
                   g.TimeViewPerPixel, g.TimeViewEnd, g.TimeViewStart);
    } else {
      DrawPlotAxes(left, top - PlotSettings.AxisSpace, axis, m.PlotAreaHeight, false, hBand, vBand, c, timeTitle,
                   PlotSettings.ShowGrid, true, 1, true, -1, w.WindowAxisIncrementZ[kModelPlotSlot],
                   g.TimeViewPerPixel, g.TimeViewEnd, g.TimeViewStart);
      hBand = PlotSettings.AxisLabelHeight, vBand = PlotSettings.AxisLabelWidth;
      DrawPlotAxes(left - PlotSettings.AxisSpace, top, axis, m.PlotAreaHeight, false, hBand, vBand, c,
                   distanceTitle, PlotSettings.ShowGrid, true, 1, false, 1, w.WindowAxisIncrementY[kModelPlotSlot],
                   m.ZPerPixel, m.ZoomZMax, m.ZoomZMin);
    }
    c.Brush = TBrush{};
  }
  // The rays go onto the model image, not onto c, and only together with the calculated set, so
  // they are not drawn twice when both sets are on. On a page PrintRays does this part.
  if (area.Screen && computed && rays->calcrays1->isChecked()) PlotRays(ScreenRayTarget());
}

// The clip edges are the full size of the model image, margins included. The target points to that
// image's canvas and is meant for use during the current drawing.
TModellingTravelTimeImage::TRayTarget TModellingTravelTimeImage::ScreenRayTarget() const {
  const TModelImageGlobals& m = ModelImage;
  return TRayTarget{&form_->Image1.Canvas(), m.AxisMarginLeft, m.AxisMarginTop, form_->Image1.Width(),
                    form_->Image1.Height(), true};
}

// Repeats on the page what the screen showed: the tomography rays if the last screen plot had
// them, and the calculated rays under the same two menu items.
void TModellingTravelTimeImage::PrintRays(TCanvas& c, int left, int top, int right, int bottom) {
  const TRayTarget page{&c, left, top, right, bottom, false};
  if (tomographyRaysShown_) PlotTomographyDataRays(page);
  // As on the screen, the rays belong to the computed set's drawing.
  TModellingRayPanel* rays = Rays();
  if (rays->calctraveltimes1->isChecked() && rays->calcrays1->isChecked()) PlotRays(page);
}

// Draws the calculated rays in one of two ways. On the screen, a first reading draws them
// uncoloured straight from the files while filling the cache, and later redraws use the cache.
// Colouring works from the cache only, so it shows from the redraw after the reading.
void TModellingTravelTimeImage::PlotRays(const TRayTarget& t) {
  const TModelImageGlobals& m = ModelImage;
  TModellingRayPanel* rays = Rays();
  TCanvas& c = *t.Canvas;
  TRayPlotView v;
  v.ZoomXMin = m.ZoomXMin, v.ZoomZMin = m.ZoomZMin, v.XPerPixel = m.XPerPixel, v.ZPerPixel = m.ZPerPixel;
  v.Left = t.Left, v.Top = t.Top;
  v.ImageWidth = t.ClipRight, v.ImageHeight = t.ClipBottom;
  v.Decimation = TravelTimeImage.RayDecimation;
  v.Pen.BoldFont = Settings.SymbolFont.Style == platform::fsBold;
  v.Pen.HighlightedShot = ViewShotNumberInBold->value();
  v.HideOtherShots = ViewShotNumberInBoldWithoutOtherShots->isChecked();
  v.MaxLinePoints = PlotSettings.MaxWiggleSamples;
  std::vector<std::string> files;
  // An entry "A1" stands for ASCII/A1.NRA in the project directory.
  for (const std::string& name : rays->MultiFileList)
    files.push_back(platform::ResolveExisting(platform::JoinPath(Settings.ProjectDirectory, "ASCII/" + name + ".NRA")));
  // The screen's cache holds only the points its view showed; the page,
  // which shows the whole model, reads the files into a cache of its own.
  TRayPointCache pageCache;
  TRayPointCache& cache = t.Screen ? cache_ : pageCache;
  // Another list of files makes the screen's points useless, so they are read again.
  if (t.Screen && files != cachedFiles_) cache_.Cached = false;
  // Hiding the panel switches the colouring off even if the box stays checked. Testing visibility
  // relative to the form gives the same answer while the form itself is hidden.
  const bool colouring = colorraysbasedontraveltimedifferences1->isChecked() && colorrayPanel->isVisibleTo(form_);
  if (!cache.Cached) {
    const TRayReading read = ReadRayFiles(files, v, cache);
    // A complete reading is drawn on the page from its cache, as the
    // screen draws it from the next redraw on.
    if (t.Screen || !cache.Cached) Paint(c, read.Plan);
    // After a stopped reading the new file list is not recorded.
    if (read.Stopped) return;
    if (t.Screen) {
      cachedFiles_ = files;
      // Without a complete cache there is nothing to colour from. Unchecking the box also keeps
      // the warning from coming back at each redraw.
      if (!cache_.Cached && colouring) {
        platform::ShowWarning("too many rays for colouring based on traveltime differences - please use higher "
                              "output-scale for raytracing");
        const QSignalBlocker block(colorraysbasedontraveltimedifferences1);
        colorraysbasedontraveltimedifferences1->setChecked(false);
      }
    }
    if (t.Screen || !cache.Cached) {
      c.Pen = TPen{};
      return;
    }
  }
  TRayColouring col;
  if (colouring) {
    TPairingOptions o;
    // The pairing follows the projection mode only if that item is checked. Otherwise all
    // coordinates have to agree within the tolerance.
    o.AllCoordinates = !rays->differencesprojection1->isChecked();
    o.ProjectAxis = Project();
    o.Tolerance = TravelTimeImage.PositionTolerance;
    const TTravelTimeDifferences d =
        TravelTimeDifferences(rays->DataTravelTimes.LineGraphValues.data(),
                              Usable(rays->DataTravelTimes, rays->DataTravelTimeCount),
                              rays->CalculatedTravelTimes.LineGraphValues.data(),
                              Usable(rays->CalculatedTravelTimes, rays->CalculatedTravelTimeCount), o);
    // The statistics text on the screen reads this value and the ray counts below, so printing a
    // page must leave them alone.
    if (t.Screen) TravelTimeImage.ColourRmsDeviation = d.Rms;
    col.On = true;
    col.Data = rays->DataTravelTimes.LineGraphValues.data();
    col.DataCount = Usable(rays->DataTravelTimes, rays->DataTravelTimeCount);
    col.Calc = rays->CalculatedTravelTimes.LineGraphValues.data();
    col.CalcCount = Usable(rays->CalculatedTravelTimes, rays->CalculatedTravelTimeCount);
    col.Tolerance = TravelTimeImage.PositionTolerance;
    col.SecondIsZ = rays->SecCoordBox->currentIndex() == 1;
    col.Rms = d.Rms, col.Smallest = d.SmallestAbsolute, col.Largest = d.LargestAbsolute;
    col.Factor = colorraySpinEdit->value();
  }
  const TRayDrawing all = DrawCachedRays(cache, v, false, col);
  if (t.Screen) {
    TravelTimeImage.GreenRayCount = all.Green, TravelTimeImage.BlueRayCount = all.Blue;
    TravelTimeImage.RedRayCount = all.Red;
  }
  Paint(c, all.Plan);
  // The highlighted shot is drawn once more so that it lies above the others. The ray counts come
  // from the first pass, so its rays are not counted twice.
  if (v.Pen.HighlightedShot > 0) Paint(c, DrawCachedRays(cache, v, true, col).Plan);
  // The ray discretization "high" is step 1.
  if (t.Screen && all.Unmatched && colouring && RayParameters.RayDiscretisation != 1)
    platform::ShowWarning("Please use high ray discretization for ray tracing");
  c.Pen = TPen{};
}

// Pairs data and calculated picks and writes the result as text over the travel-time image. It
// does nothing unless a differences mode is on, and it keeps the lines written in StatisticsLines.
void TModellingTravelTimeImage::DrawStatisticsFor(bool highlightedOnly) {
  TModellingRayPanel* rays = Rays();
  const bool all = rays->differencesall1->isChecked();
  if (!all && !rays->differencesprojection1->isChecked()) return;
  if (Image2.Width() <= 0 || Image2.Height() <= 0) return;
  TPairingOptions o;
  o.AllCoordinates = all;
  o.ProjectAxis = Project();
  o.Tolerance = TravelTimeImage.PositionTolerance;
  o.HighlightedShotOnly = highlightedOnly;
  o.HighlightedShot = ViewShotNumberInBold->value();
  const std::int32_t n = Usable(rays->DataTravelTimes, rays->DataTravelTimeCount);
  const TTravelTimeDifferences d =
      TravelTimeDifferences(rays->DataTravelTimes.LineGraphValues.data(), n,
                            rays->CalculatedTravelTimes.LineGraphValues.data(),
                            Usable(rays->CalculatedTravelTimes, rays->CalculatedTravelTimeCount), o);
  // A highlighted shot without any pair leaves the text already on the image as it is.
  if (highlightedOnly && d.Pairs == 0) return;
  std::vector<std::string> lines = TravelTimeDifferenceLines(d, n);
  if (colorraysbasedontraveltimedifferences1->isChecked() && colorrayPanel->isVisibleTo(form_)) {
    const auto& g = TravelTimeImage;
    const int f = colorraySpinEdit->value();
    // The counts come from the last drawing of cached rays on the screen, so the rays must be
    // drawn before this text. The limit is the factor as a percentage of the RMS deviation: a
    // factor of 50 and a deviation of 4 give 2.
    lines.push_back(std::to_string(g.GreenRayCount) + " green smaller equal " + std::to_string(f) +
                    " % of total RMS-deviation: " +
                    platform::FormatGeneral(static_cast<float>(f) / 100.0f * g.ColourRmsDeviation, 7));
    lines.push_back(std::to_string(g.BlueRayCount) +
                    " blue - smaller calc.traveltimes - velocities too high/layer(s) too low");
    lines.push_back(std::to_string(g.RedRayCount) +
                    " red - larger calc.traveltimes - velocities too low/layer(s) too high");
  }
  TCanvas& c = Image2.Canvas();
  c.Font = Settings.TextFont;
  c.Brush = TBrush{};
  c.Pen = TPen{};
  const int h = c.TextHeight("H");
  // The first line starts one text height below the top: with a height of 14 the lines lie at 14,
  // 28, 42 and so on.
  for (std::size_t k = 0; k < lines.size(); ++k) c.TextOut(0, static_cast<int>(k + 1) * h, lines[k]);
  StatisticsLines = lines;
}

// Expects the clicked menu item to have its new check state already. The two modes exclude each
// other, so switching one on or off clears the other, with its signals blocked so that its own
// handlers do not run.
void TModellingTravelTimeImage::DifferencesClick(bool allCoordinates) {
  TModellingRayPanel* rays = Rays();
  QAction* item = allCoordinates ? rays->differencesall1 : rays->differencesprojection1;
  QAction* other = allCoordinates ? rays->differencesprojection1 : rays->differencesall1;
  {
    const QSignalBlocker block(other);
    other->setChecked(false);
  }
  colorrayPanel->setVisible(item->isChecked());
  if (item->isChecked()) {
    // This is a reference to the shared tolerance, so a default chosen here stays even if the
    // dialog is cancelled. A value of 0 is replaced by the raster increment, and if that is 0 too,
    // by DeltaX: with DeltaX at 0.5 the dialog proposes 0.5.
    float& bin = TravelTimeImage.PositionTolerance;
    if (bin == 0) bin = static_cast<float>(RayParameters.RasterIncrement);
    if (bin == 0) bin = ModelParameters.DeltaX;
    const std::optional<std::string> answer = platform::Dialogs::InputQuery(
        "calculate traveltime differences", "enter position-bin", platform::FormatGeneral(bin, 7));
    long double t = 0;
    // A cancelled dialog or text that is not a number keeps the proposed bin.
    if (answer && platform::ParseFloat(*answer, t, true)) bin = static_cast<float>(t);
  }
  // Needed when a mode is switched off as well, since only a new plot removes the old text and ray
  // colours.
  form_->RedrawModel(false);
}
