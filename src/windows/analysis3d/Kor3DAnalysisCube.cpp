// The 3D-cube presentation of the 3D window: the "3D-cube" button, the
// controls of the "Cube3D" group, their redraws (the outline alone while
// "update" is off), the synchronised cube cutting and the cube parameter
// file Cube3DPar.txt. The drawing itself is volume3d/CubeRender.
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "analysis3d/CutPicks.h"
#include "analysis3d/PickSurfaceVolume.h"
#include "base/NumericRoutines.h"
#include "datafile/UnitFactors.h"
#include "interpretation/CoreTable.h"
#include "model/PickSets.h"
#include "graphics/PlotOptionsState.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"
#include "platform/widgets/ControlMaking.h"
#include "volume3d/CubeAxes.h"
#include "volume3d/CubeParameterFile.h"
#include "volume3d/CutImageEffects.h"
#include "volume3d/CutViewSettings.h"
#include "volume3d/Volume3DState.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/shell/HelpContext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Builds the cube's control group, turns the state of its widgets into render requests and draws
// one or two cubes from the volumes in Volume3DState. Most changed controls arrive in
// SBAngXChange, which calls PlotCubeView; that gathers the control, pick and core inputs into a
// TCubeRenderRequest and hands it to RenderCubeDisplay. Two flags keep handlers from calling each
// other in circles: Volume3DState.CubeControlsUpdating suppresses redraws while code changes
// controls or a cube is drawn, and CubeCutEditsArmed does the same for the cutting sizes.
// BuildCubeControls must run first, because the other methods use the widgets it creates, and
// ShowCubeControls then gives the range boxes the sample counts of the volume.
constexpr int kCubeHelpContext = 30500;

// The range goes in before the value because a spin box clips its value to the current range. With
// Qt's default limits of 0 to 99, a start value of 100, as for the magnification, would otherwise
// become 99.
QSpinBox* CubeSpin(QWidget* parent, const char* name, int min, int max, int value) {
  auto* s = Named(new QSpinBox(parent), name);
  s->setRange(min, max);
  s->setValue(value);
  return s;
}

QCheckBox* CubeCheck(QWidget* parent, const char* name, const char* caption, bool checked) {
  auto* c = Named(new QCheckBox(caption, parent), name);
  c->setChecked(checked);
  return c;
}

// The order of the items is part of the meaning: CubeControlsOfWindow turns the selected index
// into an enum value or a direction number, so an item inserted or moved here shifts what the
// render receives.
QComboBox* CubeCombo(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
  auto* c = Named(new QComboBox(parent), name);
  for (const char* i : items) c->addItem(i);
  return c;
}

// Text that cannot be parsed counts as 0, so an empty or half-typed field still gives the render a
// number. Callers that cannot use 0 have to limit the result themselves, as the cut step does.
float NumberOf(const QLineEdit* e) {
  long double x = 0;
  return platform::ParseFloat(platform::QStringToAnsi(e->text()), x, true) ? static_cast<float>(x) : 0.0f;
}

} // namespace

// Creates the widgets with their start values first and makes the connections last, so none of the
// start values sets off a redraw. The widgets are children of the group box or of a box inside it,
// and Qt deletes them together with their parents.
void TKor3DAnalysis::BuildCubeControls() {
  QWidget* area = findChild<QWidget*>("ViewArea");
  Cube3DOptionsArea = Named(new QScrollArea(area), "Cube3DOptionsArea");
  Cube3DOptions = Named(new QGroupBox("Cube3D", Cube3DOptionsArea), "Cube3DOptions");
  Cube3DOptionsArea->setWidget(Cube3DOptions);
  Cube3DOptionsArea->setWidgetResizable(true);
  Cube3DOptionsArea->hide();
  QWidget* g = Cube3DOptions;
  auto* grid = new QGridLayout(g);
  grid->setContentsMargins(3, 3, 3, 3);
  grid->setVerticalSpacing(2);
  // The running grid row is shared by the blocks below and by the box lambda, which captures it by
  // reference. Inserting a control therefore moves what follows down without renumbering.
  int row = 0;
  const auto label = [&](const char* text, int r, int c, int span = 1) { grid->addWidget(new QLabel(text, g), r, c, 1, span); };
  // The angle bars and their number labels.
  for (auto [bar, lab, name, lname, caption] :
       {std::tuple{&SBAngX, &NLabAlpha, "SBAngX", "NLabAlpha", "X:"}, std::tuple{&SBAngY, &NLabBeta, "SBAngY", "NLabBeta", "Y:"},
        std::tuple{&SBAngZ, &NLabGamma, "SBAngZ", "NLabGamma", "Z:"}}) {
    label(caption, row, 0);
    *bar = Named(new QScrollBar(Qt::Horizontal, g), name);
    (*bar)->setRange(0, 360);
    grid->addWidget(*bar, row, 1, 1, 2);
    *lab = Named(new QLabel("0", g), lname);
    grid->addWidget(*lab, row++, 3);
  }
  SBAngX->setValue(20), SBAngY->setValue(0), SBAngZ->setValue(30);
  label("scale x/y/z:", row, 0, 4);
  ++row;
  Cube3DScaleXEdit = CubeSpin(g, "Cube3DScaleXEdit", 1, 100, 1);
  Cube3DScaleYEdit = CubeSpin(g, "Cube3DScaleYEdit", 1, 100, 1);
  Cube3DScaleZEdit = CubeSpin(g, "Cube3DScaleZEdit", 1, 100, 1);
  grid->addWidget(Cube3DScaleXEdit, row, 0), grid->addWidget(Cube3DScaleYEdit, row, 1), grid->addWidget(Cube3DScaleZEdit, row++, 2);
  label("magn.(%):", row, 0, 2);
  Cube3DMagn = CubeSpin(g, "Cube3DMagn", 1, 10000, 100);
  grid->addWidget(Cube3DMagn, row++, 2, 1, 2);
  Cube3DFillScalePanel = Named(new QWidget(g), "Cube3DFillScalePanel");
  {
    auto* line = new QHBoxLayout(Cube3DFillScalePanel);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel("fill scale (%): ", Cube3DFillScalePanel));
    Cube3DScale = CubeSpin(Cube3DFillScalePanel, "Cube3DScale", 1, 10000, 100);
    line->addWidget(Cube3DScale);
  }
  grid->addWidget(Cube3DFillScalePanel, row++, 0, 1, 4);
  label("min/max x, y, z:", row++, 0, 4);
  // The limits 1 to 1 hold until ShowCubeControls knows the volume. It compares the maximum of the
  // upper box with the sample count, so an axis of 200 samples differs from this 1 and opens at
  // its full range of 1 to 200.
  Cube3DXMin = CubeSpin(g, "Cube3DXMin", 1, 1, 1), Cube3DXmax = CubeSpin(g, "Cube3DXmax", 1, 1, 1);
  Cube3DYMin = CubeSpin(g, "Cube3DYMin", 1, 1, 1), Cube3DYmax = CubeSpin(g, "Cube3DYmax", 1, 1, 1);
  Cube3DZmin = CubeSpin(g, "Cube3DZmin", 1, 1, 1), Cube3DZmax = CubeSpin(g, "Cube3DZmax", 1, 1, 1);
  grid->addWidget(Cube3DXMin, row, 0), grid->addWidget(Cube3DYMin, row, 1), grid->addWidget(Cube3DZmin, row++, 2);
  grid->addWidget(Cube3DXmax, row, 0), grid->addWidget(Cube3DYmax, row, 1), grid->addWidget(Cube3DZmax, row++, 2);
  // The plane buttons, one down.
  auto* planes = new QButtonGroup(g);
  planes->setExclusive(true);
  int column = 0;
  for (auto [button, name, caption] :
       {std::tuple{&Cube3DFrontPlanes, "Cube3DFrontPlanes", "front"}, std::tuple{&Cube3DBackPlanes, "Cube3DBackPlanes", "back"},
        std::tuple{&Cube3DScrollPlanes, "Cube3DScrollPlanes", "scroll"},
        std::tuple{&Cube3DSinglePlanes, "Cube3DSinglePlanes", "single"}, std::tuple{&Cube3DFullPlanes, "Cube3DFullPlanes", "full"}}) {
    *button = Named(new QToolButton(g), name);
    (*button)->setText(caption);
    (*button)->setCheckable(true);
    planes->addButton(*button);
    // Three buttons fit in a row: columns 0 to 2 take front, back and scroll, and single (3 / 3 =
    // 1, 3 % 3 = 0) starts the second row, followed by full. That is why the row counter goes on
    // by two afterwards.
    grid->addWidget(*button, row + column / 3, column % 3);
    ++column;
  }
  Cube3DFrontPlanes->setChecked(true);
  row += 2;
  Cube3DHide = CubeCheck(g, "Cube3DHide", "hide", true);
  Cube3DShading = CubeCheck(g, "Cube3DShading", "shading", false);
  Cube3DActualize = CubeCheck(g, "Cube3DActualize", "update", true);
  grid->addWidget(Cube3DHide, row, 0), grid->addWidget(Cube3DShading, row, 1), grid->addWidget(Cube3DActualize, row++, 2);
  UseEnvelopeData = CubeCheck(g, "UseEnvelopeData", "use processed data", false);
  grid->addWidget(UseEnvelopeData, row++, 0, 1, 3);
  // Each plane mode shows only the group box of its own options.
  const auto box = [&](QGroupBox*& b, const char* name, const char* caption) {
    b = Named(new QGroupBox(caption, g), name);
    auto* inner = new QGridLayout(b);
    inner->setContentsMargins(2, 2, 2, 2);
    inner->setVerticalSpacing(2);
    grid->addWidget(b, row++, 0, 1, 4);
    return inner;
  };
  {
    QGridLayout* in = box(Cube3DFullBox, "Cube3DFullBox", "full display");
    QWidget* f = Cube3DFullBox;
    // These two lists are cast by index to TCubeShadingFilter and TCubeShadingColor, so their
    // order has to match the enumerators.
    Cube3DFullShadingBox = CubeCombo(f, "Cube3DFullShadingBox", {"no", "sqrt", "ln", "med.1", "med.2"});
    Cube3DFullColorBox = CubeCombo(f, "Cube3DFullColorBox", {"gray", "act.p.", "blue", "red"});
    // The index plus 1 becomes the direction, so x, y, z give 1, 2, 3. The preset index 2 stands
    // for z.
    Cube3DFullInterpolBox = CubeCombo(f, "Cube3DFullInterpolBox", {"x", "y", "z"});
    Cube3DFullInterpolBox->setCurrentIndex(2);
    in->addWidget(Cube3DFullShadingBox, 0, 0), in->addWidget(Cube3DFullColorBox, 0, 1), in->addWidget(Cube3DFullInterpolBox, 0, 2);
    Cube3DFullIntensityChangeLabel = Named(new QLabel("contrast:", f), "Cube3DFullIntensityChangeLabel");
    in->addWidget(Cube3DFullIntensityChangeLabel, 1, 0);
    Cube3DFullIntensityChange = CubeSpin(f, "Cube3DFullIntensityChange", 0, 255, 100);
    in->addWidget(Cube3DFullIntensityChange, 1, 1);
    Cube3DFullShowBox = CubeCheck(f, "Cube3DFullShowBox", "show processing box", false);
    in->addWidget(Cube3DFullShowBox, 2, 0, 1, 4);
    in->addWidget(new QLabel("values:", f), 3, 0);
    Cube3DValueRangeBox = CubeCombo(f, "Cube3DValueRangeBox", {"all", "inside", "outside", "isoline"});
    Cube3DMinValueEdit = Named(new QLineEdit("0", f), "Cube3DMinValueEdit");
    Cube3DMaxValueEdit = Named(new QLineEdit("0", f), "Cube3DMaxValueEdit");
    in->addWidget(Cube3DValueRangeBox, 3, 1), in->addWidget(Cube3DMinValueEdit, 3, 2), in->addWidget(Cube3DMaxValueEdit, 3, 3);
  }
  {
    QGridLayout* in = box(Cube3DSingleBox, "Cube3DSingleBox", "single cuts");
    QWidget* f = Cube3DSingleBox;
    in->addWidget(new QLabel("cuts x/y/z (ex: 1,2,5-8), step:", f), 0, 0, 1, 4);
    Cube3DXcutsEdit = Named(new QLineEdit(f), "Cube3DXcutsEdit");
    Cube3DycutsEdit = Named(new QLineEdit(f), "Cube3DycutsEdit");
    Cube3DZCutsEdit = Named(new QLineEdit(f), "Cube3DZCutsEdit");
    Cube3DStepEdit = Named(new QLineEdit("1", f), "Cube3DStepEdit");
    in->addWidget(Cube3DXcutsEdit, 1, 0), in->addWidget(Cube3DycutsEdit, 1, 1), in->addWidget(Cube3DZCutsEdit, 1, 2),
        in->addWidget(Cube3DStepEdit, 1, 3);
    Cube3DContour = CubeCheck(f, "Cube3DContour", "view contour", false);
    in->addWidget(Cube3DContour, 2, 0, 1, 3);
  }
  {
    QGridLayout* in = box(Cube3DCutBox, "Cube3DCutBox", "cube cutting x/y/z");
    QWidget* f = Cube3DCutBox;
    // The upper limit of 99999 is just a wide bound for typing. The effective one is the upper end
    // of the chosen x, y or z range, which CubeCutSizeXChange enforces after each change.
    CubeCutSizeX = CubeSpin(f, "CubeCutSizeX", 0, 99999, 0);
    CubeCutSizeY = CubeSpin(f, "CubeCutSizeY", 0, 99999, 0);
    CubeCutSizeZ = CubeSpin(f, "CubeCutSizeZ", 0, 99999, 0);
    in->addWidget(CubeCutSizeX, 0, 0), in->addWidget(CubeCutSizeY, 0, 1), in->addWidget(CubeCutSizeZ, 0, 2);
    Cube3DCutActive = CubeCheck(f, "Cube3DCutActive", "active", false);
    CubeCutSynchronize = CubeCheck(f, "CubeCutSynchronize", "synchronize", false);
    CubeCutKeepCornerPoint = CubeCheck(f, "CubeCutKeepCornerPoint", "keep corner", false);
    Cube3DContourCut = CubeCheck(f, "Cube3DContourCut", "view contour", false);
    in->addWidget(Cube3DCutActive, 1, 0), in->addWidget(CubeCutSynchronize, 1, 1, 1, 2);
    in->addWidget(CubeCutKeepCornerPoint, 2, 0, 1, 2), in->addWidget(Cube3DContourCut, 2, 2, 1, 2);
  }
  FlipZAxis = CubeCheck(g, "FlipZAxis", "flip z-axis", false);
  BlackBackground = CubeCheck(g, "BlackBackground", "black background", false);
  DisplayRotationAxisBox = CubeCheck(g, "DisplayRotationAxisBox", "display rotation axis", false);
  Cube3DShowBorder = CubeCheck(g, "Cube3DShowBorder", "show border", false);
  grid->addWidget(FlipZAxis, row, 0, 1, 2), grid->addWidget(BlackBackground, row++, 2, 1, 2);
  grid->addWidget(DisplayRotationAxisBox, row, 0, 1, 2), grid->addWidget(Cube3DShowBorder, row++, 2, 1, 2);
  const auto tool = [&](QToolButton*& b, const char* name, const char* caption, const char* hint) {
    b = Named(new QToolButton(g), name);
    b->setText(caption);
    b->setToolTip(hint);
  };
  tool(Save3DCubeParameters, "Save3DCubeParameters", "save", "save actual 3D-cube parameters");
  tool(Get3DCubeParameters, "Get3DCubeParameters", "load", "load 3D-cube parameters from disk");
  tool(Cube3DPlotButton, "Cube3DPlotButton", "plot", "plot");
  grid->addWidget(Save3DCubeParameters, row, 0), grid->addWidget(Get3DCubeParameters, row, 1),
      grid->addWidget(Cube3DPlotButton, row++, 2);
  grid->setRowStretch(row, 1);
  // Four narrow columns fit the options column of the window.
  for (QWidget* w : g->findChildren<QWidget*>())
    if (qobject_cast<QSpinBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))
      w->setMaximumWidth(44);

  // From here on a change of a control has effects, so start values belong above this point.
  connect(SpeedButton19, &QToolButton::clicked, this, [this] { SpeedButton19Click(); });
  for (QScrollBar* bar : {SBAngX, SBAngY, SBAngZ})
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int v) {
      (bar == SBAngX ? NLabAlpha : bar == SBAngY ? NLabBeta : NLabGamma)->setText(QString::number(v));
      // The number label is set before this call, so it follows the bar even when SBAngXChange
      // returns early because the updating flag is up, as during a mouse drag.
      SBAngXChange();
    });
  for (QSpinBox* s : {Cube3DScaleXEdit, Cube3DScaleYEdit, Cube3DScaleZEdit, Cube3DMagn, Cube3DScale, Cube3DXMin,
                      Cube3DYMin, Cube3DZmin, Cube3DXmax, Cube3DYmax, Cube3DZmax})
    connect(s, &QSpinBox::valueChanged, this, [this] { SBAngXChange(); });
  for (QCheckBox* c : {FlipZAxis, BlackBackground, DisplayRotationAxisBox, Cube3DShowBorder, Cube3DCutActive})
    connect(c, &QCheckBox::toggled, this, [this] { SBAngXChange(); });
  // The buttons answer to clicked rather than toggled. In an exclusive group one choice toggles
  // two buttons, the old one off and the new one on, and toggled would ask for two redraws.
  for (QToolButton* b : {Cube3DFrontPlanes, Cube3DBackPlanes, Cube3DScrollPlanes, Cube3DSinglePlanes, Cube3DFullPlanes})
    connect(b, &QToolButton::clicked, this, [this] { SBAngXChange(); });
  // These two listen to clicked, which Qt sends for a user's action but not for setChecked from
  // code. They go through Show3DViewState because they also decide which shading options are
  // offered.
  for (QCheckBox* c : {Cube3DShading, Cube3DHide}) connect(c, &QCheckBox::clicked, this, [this] { Show3DViewState(); });
  // The options read by the render redraw the cube as the angle bars do.
  for (QCheckBox* c : {Cube3DActualize, CubeCutKeepCornerPoint, Cube3DContour, Cube3DContourCut, Cube3DFullShowBox,
                       UseEnvelopeData})
    connect(c, &QCheckBox::toggled, this, [this] { SBAngXChange(); });
  for (QComboBox* c : {Cube3DFullShadingBox, Cube3DFullColorBox, Cube3DFullInterpolBox, Cube3DValueRangeBox})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { SBAngXChange(); });
  for (QLineEdit* e : {Cube3DXcutsEdit, Cube3DycutsEdit, Cube3DZCutsEdit, Cube3DStepEdit, Cube3DMinValueEdit,
                       Cube3DMaxValueEdit})
    connect(e, &QLineEdit::editingFinished, this, [this] { SBAngXChange(); });
  connect(Cube3DFullIntensityChange, &QSpinBox::valueChanged, this, [this] { SBAngXChange(); });
  // Switched on, the other two sizes follow the x size at once.
  connect(CubeCutSynchronize, &QCheckBox::toggled, this, [this](bool on) {
    // Passing the x box makes it the source of the fraction that is carried over to y and z.
    // Switching the option off leaves the three sizes as they are.
    if (on) CubeCutSizeXChange(CubeCutSizeX);
  });
  // The box passes itself on, because the handler needs to know which axis the new size belongs to
  // before it can scale the others.
  for (QSpinBox* s : {CubeCutSizeX, CubeCutSizeY, CubeCutSizeZ})
    connect(s, &QSpinBox::valueChanged, this, [this, s] { CubeCutSizeXChange(s); });
  connect(Save3DCubeParameters, &QToolButton::clicked, this, [this] { Save3DCubeParametersClick(); });
  connect(Get3DCubeParameters, &QToolButton::clicked, this, [this] { Get3DCubeParametersClick(); });
  connect(Cube3DPlotButton, &QToolButton::clicked, this, [this] { PlotButtonClick(Cube3DPlotButton); });
}

// Brings the cube group in line with the state: shown in the cube mode with
// a volume, the sample ranges those of the volume, the shading options only
// for the hidden full display; arms the cutting-size handler.
void TKor3DAnalysis::ShowCubeControls() {
  const auto& s = Volume3DState;
  const bool inRam = s.Volume3DInRam[0] && !s.Volume3D.Empty();
  const bool shown = View3D.ThreeDCubeMode && inRam;
  Cube3DOptionsArea->setVisible(shown);
  if (shown) {
    const QWidget* view = findChild<QWidget*>("ViewArea");
    Cube3DOptionsArea->setGeometry(0, 0, 190, std::max(100, view ? view->height() : 400));
    // Setting ranges and values below fires valueChanged, and each of those would redraw the cube
    // through SBAngXChange. The raised flag stops them. The former value is put back instead of
    // false, so a caller that has already raised the flag keeps its protection.
    const bool updating = Volume3DState.CubeControlsUpdating;
    Volume3DState.CubeControlsUpdating = true;
    for (auto [lo, hi, n] : {std::tuple{Cube3DXMin, Cube3DXmax, s.Volume3D.N1()}, std::tuple{Cube3DYMin, Cube3DYmax, s.Volume3D.N2()},
                             std::tuple{Cube3DZmin, Cube3DZmax, s.Volume3D.Ns()}}) {
      // A new volume shows whole; the same volume keeps the chosen range.
      const bool fresh = hi->maximum() != n;
      // Whether the axis is fresh has to be decided before this line, since setRange overwrites
      // the maximum that is compared. The test runs for each axis separately: going from 200 x 100
      // x 50 to 200 x 80 x 50 samples resets y to 1 to 80 and keeps the chosen x and z ranges.
      lo->setRange(1, n), hi->setRange(1, n);
      if (fresh) lo->setValue(1), hi->setValue(n);
    }
    Volume3DState.CubeControlsUpdating = updating;
  }
  // Showing the pick surfaces of a 3D file counts as a full display here, whichever plane button
  // is down. The full box can therefore stand beside the cutting or the single box, and the fill
  // scale disappears with it.
  const bool full = Cube3DFullPlanes->isChecked() || Picksfor3Dfile1->isChecked();
  Cube3DCutBox->setVisible(Cube3DFrontPlanes->isChecked() || Cube3DBackPlanes->isChecked());
  Cube3DSingleBox->setVisible(Cube3DSinglePlanes->isChecked() || Cube3DScrollPlanes->isChecked());
  Cube3DFullBox->setVisible(full);
  Cube3DFillScalePanel->setVisible(!full);
  const bool fullHidden = Cube3DHide->isChecked() && Cube3DFullPlanes->isChecked();
  Cube3DShading->setEnabled(fullHidden);
  // The shading options mean something only while a shading pass runs, so
  // they leave the panel instead of standing there greyed.
  const bool shading = Cube3DShading->isEnabled() && Cube3DShading->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(Cube3DFullIntensityChangeLabel), static_cast<QWidget*>(Cube3DFullIntensityChange),
                     static_cast<QWidget*>(Cube3DFullShadingBox), static_cast<QWidget*>(Cube3DFullColorBox)})
    w->setVisible(shading);
  CubeCutEditsArmed = true;
}

// Takes a snapshot of the panel without changing any widget. Picks, Cores and PickSurfaces are not
// filled in here, because they depend on buttons outside the cube group; PlotCubeView adds them to
// the result.
TCubeControls TKor3DAnalysis::CubeControlsOfWindow() const {
  TCubeControls k;
  k.XMin = Cube3DXMin->value(), k.YMin = Cube3DYMin->value(), k.ZMin = Cube3DZmin->value();
  k.XMax = Cube3DXmax->value(), k.YMax = Cube3DYmax->value(), k.ZMax = Cube3DZmax->value();
  k.ScaleX = Cube3DScaleXEdit->value(), k.ScaleY = Cube3DScaleYEdit->value(), k.ScaleZ = Cube3DScaleZEdit->value();
  k.Magnification = Cube3DMagn->value();
  k.FillScale = Cube3DScale->value();
  k.AngleX = static_cast<float>(SBAngX->value()), k.AngleY = static_cast<float>(SBAngY->value());
  k.AngleZ = static_cast<float>(SBAngZ->value());
  // The button group lets one plane button be down at a time, so the order of the tests does not
  // matter. Front is the fallback and needs no test of its own.
  k.Planes = Cube3DBackPlanes->isChecked()     ? TCubePlanes::Back
             : Cube3DScrollPlanes->isChecked() ? TCubePlanes::Scroll
             : Cube3DSinglePlanes->isChecked() ? TCubePlanes::Single
             : Cube3DFullPlanes->isChecked()   ? TCubePlanes::Full
                                               : TCubePlanes::Front;
  k.Hide = Cube3DHide->isChecked();
  k.Shading = Cube3DShading->isChecked();
  // A combo box without a selection reports index -1. The lower limit of 0 turns that into the
  // first item before the cast to the enum.
  k.ShadingFilter = static_cast<TCubeShadingFilter>(std::max(0, Cube3DFullShadingBox->currentIndex()));
  k.ShadingColor = static_cast<TCubeShadingColor>(std::max(0, Cube3DFullColorBox->currentIndex()));
  k.IntensityChange = Cube3DFullIntensityChange->value();
  k.FullDirection = Cube3DFullInterpolBox->currentIndex() + 1;
  k.FullShowBox = Cube3DFullShowBox->isChecked();
  k.UseEnvelopeData = UseEnvelopeData->isChecked();
  k.CutActive = Cube3DCutActive->isChecked();
  k.CutSizeX = CubeCutSizeX->value(), k.CutSizeY = CubeCutSizeY->value(), k.CutSizeZ = CubeCutSizeZ->value();
  k.KeepCornerPoint = CubeCutKeepCornerPoint->isChecked();
  k.Contour = Cube3DContour->isChecked();
  k.ContourCut = Cube3DContourCut->isChecked();
  k.XCuts = platform::QStringToAnsi(Cube3DXcutsEdit->text());
  k.YCuts = platform::QStringToAnsi(Cube3DycutsEdit->text());
  k.ZCuts = platform::QStringToAnsi(Cube3DZCutsEdit->text());
  // Clamped before the cast: a step of 1e30 is as many cuts as one.
  k.CutStep = std::max(1, platform::Trunc32(NumberOf(Cube3DStepEdit)));
  const auto& v = View3D;
  k.ScrollPosition = TrackBar2->value();
  k.ScrollStepFactor = std::max(1, v.CutStep);
  // The direction uses the same numbering as FullDirection: 1 for x, 2 for y and 3 for z, with z
  // as the default when neither the x nor the y cut mode is set.
  k.ScrollDirection = v.ThreeDXCutsMode ? 1 : v.ThreeDYCutsMode ? 2 : 3;
  k.ShowBorder = Cube3DShowBorder->isChecked();
  k.Actualize = Cube3DActualize->isChecked();
  k.BlackBackground = BlackBackground->isChecked();
  k.RotationAxes = DisplayRotationAxisBox->isChecked();
  k.FlipZ = FlipZAxis->isChecked();
  k.ColorBar = ShowColorBars->isChecked();
  k.ValueRange = static_cast<TCubeValueRange>(std::max(0, Cube3DValueRangeBox->currentIndex()));
  k.ValueMin = NumberOf(Cube3DMinValueEdit);
  k.ValueMax = NumberOf(Cube3DMaxValueEdit);
  return k;
}

// Draws the first cube into window 1 and, when a second 3D file is in use and the work volume
// holds data, that work volume into window 2. It does not raise CubeControlsUpdating itself; the
// handlers do that around the call. Without a volume in memory it returns and leaves the old image
// standing.
void TKor3DAnalysis::PlotCubeView(bool outlineOnly) {
  auto& s = Volume3DState;
  if (!s.Volume3DInRam[0] || s.Volume3D.Empty()) return;
  // The first window shows the work volume only when three things hold together: it is chosen as
  // the source, the slices mode is on and it holds data. Otherwise the loaded volume is drawn.
  const bool fromWork = s.SlicesFromWorkVolume && View3D.ThreeDSlicesMode && !s.Volume3DWork.Empty();
  TCubeAxisTexts axes;
  axes.XStart = s.Volume3DAxisXStart, axes.YStart = s.Volume3DAxisYStart, axes.ZStart = s.Volume3DAxisZStart;
  axes.ShowAxis = PlotSettings.ShowAxis;
  const auto render = [&](std::int32_t window, const T3DSmallIntArray& volume) {
    // The window number doubles as the index into Images, ScrollBoxes and ImageViews, so the cube,
    // its scroll area and its view belong together.
    const auto b = static_cast<std::size_t>(window);
    TCubeRenderRequest q;
    q.Image = &Images[b];
    q.Surface = &Surface;
    q.AppPalette = &AppPalette;
    q.Volume = &volume;
    q.Volume3D = &s.Volume3D;
    q.Volume3DWork = &s.Volume3DWork;
    q.ThreeDShowSlices = View3D.ThreeDSlicesMode;
    q.VolumeInRam = true;
    q.Window = window;
    q.Interactive = true;
    q.OutlineOnly = outlineOnly;
    q.Controls = CubeControlsOfWindow();
    q.Grid = TCubeGrid3D{volume.N1(), volume.N2(), volume.Ns(), s.Volume3DAxisXStart, s.Volume3DAxisYStart,
                         s.Volume3DAxisZStart, s.Volume3DAxisIncrementX, s.Volume3DAxisIncrementY,
                         s.Volume3DAxisIncrementZ};
    // A zero increment is replaced by 1 in the request's copy of the grid, and the stored axis
    // data stay untouched. CubePickInputOfWindow makes the same replacement, so a pick search
    // works with the same spacing as the drawing.
    for (float* inc : {&q.Grid.IncrementX, &q.Grid.IncrementY, &q.Grid.IncrementZ})
      if (*inc == 0) *inc = 1;
    q.Axes = &axes;
    // This and the Cores and PickSurfaces settings must come after the assignment from
    // CubeControlsOfWindow, which replaces the whole Controls structure and would wipe them out.
    q.Controls.Picks = SpeedPick->isChecked();
    q.Picks = CubePickInputOfWindow();
    q.Controls.Cores = Coredata1->isChecked();
    q.Cores = CubeCoreInputOfWindow();
    q.Controls.PickSurfaces = Picksfor3Dfile1->isChecked() && !PickSurfaceVolume.Empty();
    q.PickSurfaceVolume = &PickSurfaceVolume;
    q.Effects = &ImageEffectsSettings;
    q.EffectsOn = Effects->isChecked();
    // The window's one colour bar belongs to the first cube; it takes the
    // size the layout gave the colour-bar image.
    if (window == 1) {
      // Before its layout has run, a widget can have a width or height of 0. The lower limit of 1
      // keeps the picture from getting an empty size.
      ColorBarsPicture.SetBounds(std::max(1, ColorBarsImage->width()), std::max(1, ColorBarsImage->height()));
      q.ColorBarImage = &ColorBarsPicture;
    }
    // Both windows write to the same LastCubeRender, so after two cubes it is the second that was
    // passed in last.
    RenderCubeDisplay(q, LastCubeRender);
    ScrollBoxes[b]->show();
    // The view takes exactly the size of the rendered image. A cube larger than the window is then
    // reached with the scroll bars instead of being squeezed.
    ImageViews[b]->setFixedSize(Images[b].Width(), Images[b].Height());
    Images[b].Repaint();
    // The memo shows just the last line the render reported. Without one it is emptied, except in
    // the scroll mode, where the text already there stays.
    if (!LastCubeRender.MemoLines.empty()) {
      ScrollMemo->setPlainText(platform::AnsiToQString(LastCubeRender.MemoLines.back()));
    } else if (!Cube3DScrollPlanes->isChecked()) {
      ScrollMemo->clear();
    }
  };
  render(1, fromWork ? s.Volume3DWork : s.Volume3D);
  if (s.Second3DFile && !s.Volume3DWork.Empty()) render(2, s.Volume3DWork);
  ++CubeRenderCount;
  // A recording takes every finished cube as its next frame.
  if (!outlineOnly) AfterScrolledCut();
}

// Switches the window to the cube mode and draws the first cube. The order at the end matters: the
// mode flag has to be set before SBAngXChange, which does nothing outside the cube mode, and the
// fitting comes after the drawing because it reads the cube's extents.
void TKor3DAnalysis::SpeedButton19Click() {
  auto& v = View3D;
  auto& ps = PlotSettings;
  if (!Volume3DState.Volume3DInRam[0] || Volume3DState.Volume3D.Empty()) {
    // The click may have changed the button although nothing can be shown, so its state is set
    // back to the mode that really holds.
    SpeedButton19->setChecked(v.ThreeDCubeMode);
    return;
  }
  SetHelpContext(this, kCubeHelpContext);
  // Has to be read before the next line clears ThreeDDisplayMode2. Coming from that mode with the
  // scroll button down, the view is kept, and Set3DView receives false as its second argument.
  const bool keepView = v.ThreeDDisplayMode2 && Cube3DScrollPlanes->isChecked();
  v.ThreeDDisplayMode2 = v.ThreeDDisplayMode1 = v.ThreeDXYZCutsMode = false;
  v.ThreeDCubeMode = true;
  SpeedButton25->setChecked(false);
  XYZCutsGroupBox->hide();
  ScrollGroupBox1->show();
  ps.TraceNormalize = false;
  SetPointmodeScaleFlags(0);
  const T3DPaletteAndScale palette = ActualizePaletteAndAmplitudeScale(false);
  AmplScaleEdit->setText(platform::AnsiToQString(palette.AmplitudeScaleText));
  Panel5->show();
  SpeedButton6->setChecked(true);
  SpeedButton12->setEnabled(true);
  SpeedButton15->setEnabled(true);
  ps.ZoomX = ps.ZoomY = 1;
  v.WindowOffsetX = v.WindowOffsetY = 0;
  v.ImageHoldsWindows = false;
  Set3DView(SpeedButton19, !keepView, 1, true, true);
  Show3DViewState();
  SBAngXChange();
  FitCubeToWindowOnce();
}

// Shrinks the cube to fit its window, one attempt for each change of volume. The volume is
// recognised by its file name and its three sample counts, so pressing the cube button again for
// the same data leaves a magnification chosen by the user alone.
void TKor3DAnalysis::FitCubeToWindowOnce() {
  const auto& s = Volume3DState;
  const std::string volume = s.Volume3DFileName[1] + "|" + std::to_string(s.Volume3D.N1()) + "|" +
                             std::to_string(s.Volume3D.N2()) + "|" + std::to_string(s.Volume3D.Ns());
  if (volume == cubeFittedVolume_) return;
  cubeFittedVolume_ = volume;
  const QSize room = ScrollBoxes[1]->viewport()->size();
  const double width = CubeDisplay.CubeExtentWidth + 1, height = CubeDisplay.CubeExtentHeight + 1;
  if (room.width() < 20 || room.height() < 20 || width <= 1 || height <= 1) return;
  // The extents are those at 100 %; a little room is left for the border.
  const double fit = 0.95 * std::min(room.width() / width, room.height() / height);
  // With a room of 600 x 400 and extents of 999 x 799 the ratios are 0.6 and 0.5. The smaller
  // times 0.95 gives 0.475, and rounding down makes 47 %. Rounding down keeps the cube inside the
  // room, and the cap of 100 prevents enlarging.
  const int magnification = std::clamp(static_cast<int>(std::floor(100 * fit)), Cube3DMagn->minimum(), 100);
  // The fit only reduces: a magnification that is already as small or smaller stays.
  if (magnification >= Cube3DMagn->value()) return;
  {
    // The blocked signal keeps the new value from drawing by itself, so the cube is redrawn once,
    // by the explicit call below.
    const QSignalBlocker quiet(Cube3DMagn);
    Cube3DMagn->setValue(magnification);
  }
  SBAngXChange();
}

// The common redraw path of the angle bars and most other controls. It returns at once while the
// updating flag is up, which is how code can set several controls and draw a single time
// afterwards.
void TKor3DAnalysis::SBAngXChange() {
  auto& s = Volume3DState;
  if (s.CubeControlsUpdating || !View3D.ThreeDCubeMode) return;
  Show3DViewState();
  // Raised during the drawing, so a control that changes meanwhile does not start a second one
  // inside it. It can simply be cleared afterwards, because the test at the top lets only a
  // lowered flag through.
  s.CubeControlsUpdating = true;
  PlotCubeView(!Cube3DActualize->isChecked());
  s.CubeControlsUpdating = false;
}

void TKor3DAnalysis::CubeCutSizeXChange(QSpinBox* changed) {
  if (!CubeCutEditsArmed) return;
  // The setValue calls below fire valueChanged, which leads straight back into this method.
  // Disarming first makes those inner calls return immediately; without it, synchronised sizes
  // would keep adjusting one another through their rounding.
  CubeCutEditsArmed = false;
  const auto& s = Volume3DState;
  // Example with 200, 100 and 50 samples: setting x to 40 cuts a fifth of its axis, so y becomes
  // 40 * 100 / 200 = 20 and z becomes 40 * 50 / 200 = 10. Calculating in double keeps the product
  // from overflowing 32 bits.
  if (CubeCutSynchronize->isChecked()) {
    const std::int32_t value = changed->value();
    const std::int32_t n = changed == CubeCutSizeX ? s.Volume3DAxisCountX
                           : changed == CubeCutSizeY ? s.Volume3DAxisCountY
                                                     : s.Volume3DAxisCountZ;
    if (n < 0) return;
    if (n == 0) {
      CubeCutEditsArmed = true;
      return;
    }
    // All three cut the same fraction of their axis.
    CubeCutSizeX->setValue(platform::Round32(double(value) * s.Volume3DAxisCountX / n));
    CubeCutSizeY->setValue(platform::Round32(double(value) * s.Volume3DAxisCountY / n));
    CubeCutSizeZ->setValue(platform::Round32(double(value) * s.Volume3DAxisCountZ / n));
  }
  // Runs after the synchronising, so sizes carried over from another axis are limited as well. A
  // size of 150 with the upper x box at 120 becomes 120, and the three fractions may then differ.
  for (auto [size, max] : {std::pair{CubeCutSizeX, Cube3DXmax}, std::pair{CubeCutSizeY, Cube3DYmax},
                           std::pair{CubeCutSizeZ, Cube3DZmax}})
    if (size->value() > max->value()) size->setValue(max->value());
  // With "update" off nothing is drawn here, not even the outline; the new sizes take effect with
  // a later redraw.
  if (Cube3DActualize->isChecked() && View3D.ThreeDCubeMode && !Volume3DState.CubeControlsUpdating) {
    Volume3DState.CubeControlsUpdating = true;
    PlotCubeView(false);
    Volume3DState.CubeControlsUpdating = false;
  }
  CubeCutEditsArmed = true;
}

// The index of each value is the file format: 0 to 2 angles, 3 to 5 scales, 6 magnification, 7 to
// 15 the nine IndCutPoints, 16 their tolerance and 17 the z flip as 1 or 0.
// Get3DCubeParametersClick reads by the same positions, so both have to change together.
void TKor3DAnalysis::Save3DCubeParametersClick() {
  std::array<std::int32_t, kCubeParameterLines> values{};
  values[0] = SBAngX->value(), values[1] = SBAngY->value(), values[2] = SBAngZ->value();
  values[3] = Cube3DScaleXEdit->value(), values[4] = Cube3DScaleYEdit->value(), values[5] = Cube3DScaleZEdit->value();
  values[6] = Cube3DMagn->value();
  for (std::size_t i = 0; i < 9; ++i) values[7 + i] = IndCutPoints[i]->value();
  values[16] = IndCutTolerance->value();
  values[17] = FlipZAxis->isChecked() ? 1 : 0;
  WriteCubeParameterFile(CubeParameterFilePath(Settings.ProjectDirectory), values);
}

void TKor3DAnalysis::Get3DCubeParametersClick() {
  const std::vector<std::int32_t> v = ReadCubeParameterFile(CubeParameterFilePath(Settings.ProjectDirectory));
  if (v.empty()) return;
  // Each value goes in through its control, whose change handler runs as
  // for a user's change.
  QScrollBar* bars[3] = {SBAngX, SBAngY, SBAngZ};
  QSpinBox* scales[3] = {Cube3DScaleXEdit, Cube3DScaleYEdit, Cube3DScaleZEdit};
  // A shorter list is accepted: each step checks that its value is present, and controls without
  // one keep their setting. With 7 values, for example, angles, scales and magnification are set
  // while the cut points, the tolerance and the z flip stay. Numbers beyond a control's range are
  // clipped by the control.
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < 3 && i < n; ++i) bars[i]->setValue(v[i]);
  for (std::size_t i = 0; i < 3 && 3 + i < n; ++i) scales[i]->setValue(v[3 + i]);
  if (n >= 7) Cube3DMagn->setValue(v[6]);
  for (std::size_t i = 0; i < 9 && 7 + i < n; ++i) IndCutPoints[i]->setValue(v[7 + i]);
  if (n >= 17) IndCutTolerance->setValue(v[16]);
  if (n >= 18) {
    // The box is cleared first and set again only for exactly 1, so any other number means not
    // flipped.
    FlipZAxis->setChecked(false);
    if (v[17] == 1) FlipZAxis->setChecked(true);
  }
}

// Serves two users: PlotCubeView passes the result to the render, and CubePickMouseDown uses it to
// look for the pick under the mouse. Since both start from the same controls, the search looks
// where the picks were drawn.
TCubePickInput TKor3DAnalysis::CubePickInputOfWindow() const {
  TCubePickInput in;
  // A pointer to the live pick set, not a copy, so the input is meant for immediate use and should
  // not be kept across a change of the picks.
  in.Picks = &PickSets.ActualPicks;
  in.Count = PickSets.ActualPickCount;
  in.UsePickCode = CutPicks.UsePickCode;
  in.PickColor = CutPicks.PickColor;
  // The rest (grid, scales, magnification) is the render's own; the find
  // mode below takes it from the controls as they are now.
  const auto& s = Volume3DState;
  in.Grid = TCubeGrid3D{s.Volume3D.N1(), s.Volume3D.N2(), s.Volume3D.Ns(), s.Volume3DAxisXStart, s.Volume3DAxisYStart,
                        s.Volume3DAxisZStart, s.Volume3DAxisIncrementX, s.Volume3DAxisIncrementY,
                        s.Volume3DAxisIncrementZ};
  for (float* inc : {&in.Grid.IncrementX, &in.Grid.IncrementY, &in.Grid.IncrementZ})
    if (*inc == 0) *inc = 1;
  in.ScaleX = Cube3DScaleXEdit->value(), in.ScaleY = Cube3DScaleYEdit->value(), in.ScaleZ = Cube3DScaleZEdit->value();
  in.Magnification = Cube3DMagn->value();
  in.ZMin = Cube3DZmin->value();
  in.FlipZ = FlipZAxis->isChecked();
  return in;
}

TCubeCoreInput TKor3DAnalysis::CubeCoreInputOfWindow() const {
  TCubeCoreInput in;
  in.Cores = &CoreTables;
  in.QualityClasses = Settings.Dialog.CoreQuality == 2;
  const auto& ps = PlotSettings;
  in.ShowDepthAxis = ps.ShowDepthAxis;
  // The elevation axis counts only when it is both chosen and enabled, so a choice left over from
  // a state where it is disabled has no effect.
  in.ElevationAxis = ps.ElevationAxis && ps.ElevationAxisEnabled;
  in.Rotate90 = ps.Rotate90Degree;
  long double reference = 0;
  // If the reference text cannot be parsed, the structure keeps its own initial value.
  if (platform::ParseFloat(ps.ElevationReferenceEdit, reference, true)) in.ElevationReference = double(reference);
  in.AdaptationVelocity = PlotOptionsGlobals.AdaptationVelocity;
  float factor = 1, perBase = 1;
  std::string unit;
  // The call fills three outputs, of which only the factor goes into the core input. The other two
  // variables exist to satisfy its parameters.
  GetVelocityUnitFactor(factor, perBase, unit, true);
  in.VelocityFactor = factor;
  in.TimeAxisIsTime = Header.TimeAxisIsTime;
  in.UseReductionVelocity = ps.UseReductionVelocity;
  in.PlotVelocity = Settings.PlotVelocity;
  in.ShotPosition = Header.ShotPosition;
  return in;
}

// Turns a mouse movement into new angles, one degree per pixel before the tilt correction. The
// movement is measured from Cursor3DLastPixelX and Cursor3DLastPixelY, which are read here but not
// advanced.
void TKor3DAnalysis::CubeRotationDrag(std::int32_t x, std::int32_t y) {
  auto& s = Volume3DState;
  if (!View3D.ThreeDCubeMode || !s.Volume3DInRam[0] || s.Volume3D.Empty()) return;
  Image3DMouseMoveCount = 0;
  // Sideways the drag turns about the vertical axis as it shows after the
  // tilt; up and down it tilts.
  const double tilt = SBAngY->value() * 3.14159265358979323846 / 180.0;
  // At an SBAngY of 0 a sideways move of 10 pixels turns by 10 degrees; at 60 the cosine of 0.5
  // leaves 5, and at 90 the turn vanishes.
  const int dz = static_cast<int>(std::nearbyint((x - Cursor3DLastPixelX) * std::cos(tilt)));
  const int dx = static_cast<int>(std::nearbyint(double(y - Cursor3DLastPixelY)));
  if (dz == 0 && dx == 0) return;
  const bool updating = s.CubeControlsUpdating;
  // Two bars may move, and each would redraw the cube through its handler. With the flag up they
  // only update their number labels, and the single drawing below shows both angles.
  s.CubeControlsUpdating = true;
  // The bar clips to 0 to 360 and does not wrap round: from 355 a turn of 10 degrees stops at 360.
  SBAngZ->setValue(SBAngZ->value() + dz);
  SBAngX->setValue(SBAngX->value() + dx);
  // Set just for the length of this redraw, so code that runs during it can tell a drag from other
  // changes.
  CubeRotationDragActive = true;
  Show3DViewState();
  PlotCubeView(!Cube3DActualize->isChecked());
  CubeRotationDragActive = false;
  s.CubeControlsUpdating = updating;
}

// The result tells whether the cube mode has taken the click. It is true in that mode even when
// nothing was removed, and false outside it, so the caller can handle the click another way.
bool TKor3DAnalysis::CubePickMouseDown(std::int32_t x, std::int32_t y) {
  if (!View3D.ThreeDCubeMode) return false;
  auto& c = CutPicks;
  // Picks are only removed in the cube: its pixels name no single cut.
  if (!c.RemoveMode) return true;
  TCubePickHit hit;
  Plot3DPicksIntoCube(CubePickInputOfWindow(), nullptr, x, y, hit);
  auto& ps = PickSets;
  // Pick numbers start at 1. A number outside 1 to the pick count means that no usable pick was
  // hit, and it must not reach PickAt or the erase below.
  if (hit.Number < 1 || hit.Number > ps.ActualPickCount) return true;
  const TPickRecord& p = PickAt(ps.ActualPicks, hit.Number);
  // When pick codes are in use, only a pick with the current code can be removed; a hit on another
  // code leaves the set unchanged.
  if (c.UsePickCode && p.Code != ps.PickCode) return true;
  // The code is taken over here, before the erase, because p refers into the pick set and does not
  // name this pick any longer once the element is gone.
  ps.PickCode = p.Code;
  {
    // The edit field is brought in line with the new code without running its change handlers.
    const QSignalBlocker quiet(PickCodeEdit);
    PickCodeEdit->setValue(p.Code);
  }
  auto& values = ps.ActualPicks.LineGraphValues;
  // The number counts from 1 and the vector from 0, so pick 3 is element 2. The picks behind it
  // move up by one, and the separate count has to drop with the vector to stay in step.
  values.erase(values.begin() + (hit.Number - 1));
  --ps.ActualPickCount;
  // The whole cube is drawn even while "update" is off, so the removed pick disappears at once.
  PlotCubeView(false);
  return true;
}
