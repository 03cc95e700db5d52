// The 3D window's display processing: the "processing" dialog and the
// re-reading of both volumes with its choices, the window's own cut filters,
// the shift and normalize tables with their editors, files and menu
// commands, and the individual oblique cut with its sketch.
#include "analysis3d/Cut3DBuild.h"
#include "base/NumberText.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/QtValues.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/OwnedModalRun.h"
#include "platform/widgets/WindowRunGuard.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "processing/TraceResamplingSteps.h"
#include "volume3d/Adjust3DFiles.h"
#include "volume3d/IndividualCut.h"
#include "volume3d/TimeSliceFile.h"
#include "volume3d/Normalize3DCuts.h"
#include "volume3d/Read3DData.h"
#include "volume3d/Shift3DCutTable.h"
#include "volume3d/SliceRendering.h"
#include "volume3d/Volume3DOperations.h"
#include "volume3d/Volume3DState.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/analysis3d/Kor3DProcessingForm.h"
#include "windows/analysis3d/Kor3DTools.h"
#include "windows/analysis3d/Use3DInterpolationForm.h"
#include "windows/shell/InputQueryForm.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

// The path is appended straight after this text by both save commands, so the trailing blank has
// to stay.
constexpr const char* kWriteFailedMessage = "error during writing file ";

// Gives up to seven significant digits, about what a float holds. The text can therefore be a
// rounded form of the table value, which matters where a textChanged handler reads it back.
QString G7(double x) { return AnsiToQString(platform::FormatGeneral(x, 7)); }

// The range goes in before the value because setValue clamps to the current range. With QSpinBox's
// default of 0 to 99, the cut tolerance of 100 would start as 99.
QSpinBox* SpinBox(QWidget* parent, const char* name, int min, int max, int value) {
  auto* s = Named(new QSpinBox(parent), name);
  s->setRange(min, max);
  s->setValue(value);
  return s;
}

QToolButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(caption);
  return b;
}

// Puts the radio buttons in a column that spans one grid row per item and four grid columns. The
// caller has to leave that many rows free: two items placed at row 4 take rows 4 and 5, so the
// next widgets go to row 6.
QButtonGroup* RadioRow(QWidget* parent, QGridLayout* grid, int row, const char* name,
                       std::initializer_list<const char*> items) {
  auto* column = new QVBoxLayout;
  grid->addLayout(column, row, 0, static_cast<int>(items.size()), 4);
  return AddRadioItems(parent, column, name, std::vector<const char*>(items));
}

// The window's table of shifts in the form the cut builder takes.
TShift3DCutTable CutShiftTable() {
  TShift3DCutTable table{};
  for (std::size_t i = 0; i < TraceResampling.Shift3DCutTable.size(); ++i) {
    const TShift3DCutRow& r = TraceResampling.Shift3DCutTable[i];
    // The cut builder counts its entries from 1 while the window's table counts from 0, so row 0
    // lands in entry 1. Entry 0 keeps the zeros of the initialisation.
    table[i + 1] = {r.First, r.Last, r.Shift, r.Flag};
  }
  return table;
}

// The text-to-number rule of the edits: no number leaves the value; a bad
// text leaves it as well (the edit is still being typed).
template <class T> bool TakeNumber(const QLineEdit* edit, T& value) {
  try {
    // Starting from the present value is what lets a text without a number succeed and change
    // nothing. The function then returns true, and the caller goes on to replot.
    float f = static_cast<float>(value);
    TextToSingle(QStringToAnsi(edit->text()), f);
    // Assigned after the conversion has succeeded, so a text that throws leaves the caller's table
    // field untouched.
    value = static_cast<T>(f);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

} // namespace

// ---------------------------------------------------------------- building

void TKor3DAnalysis::BuildProcessingControls() {
  Kor3DProcessingForm = new TKor3DProcessingForm(this);
  // The load commands let the user choose how the file is read: only the
  // groups of the volumes being loaded are shown.
  Show3DProcessingDialog = [this](bool primaryGroup, bool secondaryGroup) {
    // The visibility set here stays on the dialog after it closes. Apply3DProcessingClick
    // therefore sets both groups again before it shows the same dialog.
    Kor3DProcessingForm->GroupBox1->setVisible(primaryGroup);
    Kor3DProcessingForm->GroupBox2->setVisible(secondaryGroup);
    Kor3DProcessingForm->ShowModal();
  };
  // The cast is unchecked: the window must already have a vertical box layout when this method
  // runs, and Panel1 must already sit in it, since the new panel is placed by Panel1's index.
  auto* top = static_cast<QVBoxLayout*>(layout());
  ProcessingPanel = Named(new QWidget(this), "ProcessingPanel");
  // With the Ignored policy the width hint of this long row does not widen the window; the panel
  // takes the width it is given and the filters wrap within it.
  ProcessingPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(ProcessingPanel);
  row->setContentsMargins(4, 0, 4, 2);
  Apply3DProcessing = Tool(ProcessingPanel, row, "Apply3DProcessing", "processing", false);
  Shift3DCutActive = Named(new QCheckBox("shift 3D cuts", ProcessingPanel), "Shift3DCutActive");
  Normalize3DCutActive = Named(new QCheckBox("normalize 3D cuts", ProcessingPanel), "Normalize3DCutActive");
  row->addWidget(Shift3DCutActive);
  row->addWidget(Normalize3DCutActive);
  row->addSpacing(8);
  Panel6 = Named(new QWidget(ProcessingPanel), "Panel6");
  // The filters wrap onto further rows in the room the panel leaves them.
  auto* filters = new platform::TWrappingRowLayout(Panel6);
  filters->setContentsMargins(0, 0, 0, 0);
  // Makes a filter check box and appends it to the wrapping row at once, so the order of the calls
  // below is the order on screen.
  const auto check = [&](const char* name, const char* caption) {
    auto* c = Named(new QCheckBox(caption, Panel6), name);
    filters->addWidget(c);
    return c;
  };
  HistogramEqualization = check("HistogramEqualization", "histogram equalization");
  ContrastStretching = check("ContrastStretching", "contrast stretching");
  SharpenEdges = check("SharpenEdges", "sharpen edges");
  MedianFilter = check("MedianFilter", "median filter");
  DilationErosionFilter = check("DilationErosionFilter", "dilation/erosion filter");
  FilterSize = Named(new QComboBox(Panel6), "FilterSize");
  // The position of an item is handed to FilterCutBuffer as the filter size, so reordering or
  // inserting entries changes which filter runs.
  FilterSize->addItems({"3*3 disk/li.", "3*3 disk", "3*3 square", "5*5 disk"});
  filters->addWidget(FilterSize);
  SharpenEdgesStrength = Named(new QComboBox(Panel6), "SharpenEdgesStrength");
  // The index, 0 or 1, goes to SharpenCutBuffer as its mode. The modes 10 and 11 of the same
  // function are used for squaring.
  SharpenEdgesStrength->addItems({"soft", "strong"});
  filters->addWidget(SharpenEdgesStrength);
  SquareAmplitudes = check("SquareAmplitudes", "square values");
  SquareAmplitudesUseMean = check("SquareAmplitudesUseMean", "use mean");
  row->addWidget(Panel6);
  row->addStretch(1);
  top->insertWidget(top->indexOf(Panel1) + 1, ProcessingPanel);

  // "indiv. cut" joins the cut-kind buttons.
  auto* buttons = static_cast<QHBoxLayout*>(Panel1->layout());
  SpeedButton24 = Named(new QToolButton(Panel1), "SpeedButton24");
  SpeedButton24->setText("indiv. cut");
  // Checkable without being put into a button group here, so exclusivity is kept by hand:
  // SpeedButton24Click checks it, and clicks on the other cut-kind buttons uncheck it.
  SpeedButton24->setCheckable(true);
  buttons->insertWidget(buttons->indexOf(SpeedButton25) + 1, SpeedButton24);

  // Both boxes made below are children of the view area without being added to a layout. They
  // float over the picture, and the handlers that show them must size, move and raise them.
  QWidget* area = findChild<QWidget*>("ViewArea");
  ScrollProcessingBox = Named(new QGroupBox("processing", area), "ScrollProcessingBox");
  auto* column = new QVBoxLayout(ScrollProcessingBox);
  Shift3DCutBox1 = Named(new QGroupBox("Shift3DCut", ScrollProcessingBox), "Shift3DCutBox1");
  auto* sg = new QGridLayout(Shift3DCutBox1);
  sg->addWidget(new QLabel("number", Shift3DCutBox1), 0, 0);
  // The number counts from 1 and the handlers subtract 1 for the row, so 1 to 100 address rows 0
  // to 99. The upper limit must not exceed the number of rows in the table.
  Shift3DCutNumber = SpinBox(Shift3DCutBox1, "Shift3DCutNumber", 1, 100, 1);
  sg->addWidget(Shift3DCutNumber, 0, 1);
  Shift3DCutStartLabel = Named(new QLabel("start cut", Shift3DCutBox1), "Shift3DCutStartLabel");
  Shift3DCutEndLabel = Named(new QLabel("end cut", Shift3DCutBox1), "Shift3DCutEndLabel");
  Shift3DCutStartCut = SpinBox(Shift3DCutBox1, "Shift3DCutStartCut", 0, 1000000, 0);
  Shift3DCutEndCut = SpinBox(Shift3DCutBox1, "Shift3DCutEndCut", 0, 1000000, 0);
  sg->addWidget(Shift3DCutStartLabel, 1, 0);
  sg->addWidget(Shift3DCutStartCut, 1, 1);
  sg->addWidget(Shift3DCutEndLabel, 2, 0);
  sg->addWidget(Shift3DCutEndCut, 2, 1);
  sg->addWidget(new QLabel("shift range", Shift3DCutBox1), 3, 0);
  Shift3DCutShiftRange = Named(new QLineEdit("0", Shift3DCutBox1), "Shift3DCutShiftRange");
  sg->addWidget(Shift3DCutShiftRange, 3, 1);
  SpinButton1Up = Button(Shift3DCutBox1, "SpinButton1Up", "+");
  SpinButton1Down = Button(Shift3DCutBox1, "SpinButton1Down", "-");
  sg->addWidget(SpinButton1Up, 3, 2);
  sg->addWidget(SpinButton1Down, 3, 3);
  // The index of the chosen item is stored as the row's Flag: 0 for every second cut, 1 for every
  // cut.
  Shift3DCutShiftMode = RadioRow(Shift3DCutBox1, sg, 4, "Shift3DCutShiftMode", {"shift every 2. cut", "shift every cut"});
  SaveShift3DCuts = Button(Shift3DCutBox1, "SaveShift3DCuts", "save");
  SaveShift3DCuts->setToolTip("saves adaptations on file");
  LoadShift3DCuts = Button(Shift3DCutBox1, "LoadShift3DCuts", "load");
  LoadShift3DCuts->setToolTip("loads adaptations from file");
  sg->addWidget(SaveShift3DCuts, 6, 0);
  sg->addWidget(LoadShift3DCuts, 6, 1);
  Shift3DCutBox1->hide();
  column->addWidget(Shift3DCutBox1);

  Normalize3DCutBox1 = Named(new QGroupBox("Normalize3DCut", ScrollProcessingBox), "Normalize3DCutBox1");
  auto* ng = new QGridLayout(Normalize3DCutBox1);
  ng->addWidget(new QLabel("number", Normalize3DCutBox1), 0, 0);
  Normalize3DCutNumber = SpinBox(Normalize3DCutBox1, "Normalize3DCutNumber", 1, 10, 1);
  ng->addWidget(Normalize3DCutNumber, 0, 1);
  int r = 1;
  QLabel* rangeLabel = nullptr;
  // The loop fills the window's members through pointers to them, one grid row per axis. The edits
  // start with the range 0 to 0 and can hold nothing but 0 until Normalize3DCutResetClick gives
  // them the axis counts.
  for (auto [from, to, fn, tn, label, ln] :
       {std::tuple{&Normalize3DXCutStartEdit, &Normalize3DXCutEndEdit, "Normalize3DXCutStartEdit",
                   "Normalize3DXCutEndEdit", "x min/max", "Label5"},
        std::tuple{&Normalize3DYCutStartEdit, &Normalize3DYCutEndEdit, "Normalize3DYCutStartEdit",
                   "Normalize3DYCutEndEdit", "y", "Label6"},
        std::tuple{&Normalize3DZCutStartEdit, &Normalize3DZCutEndEdit, "Normalize3DZCutStartEdit",
                   "Normalize3DZCutEndEdit", "z", "Label7"}}) {
    rangeLabel = Named(new QLabel(label, Normalize3DCutBox1), ln);
    *from = SpinBox(Normalize3DCutBox1, fn, 0, 0, 0);
    *to = SpinBox(Normalize3DCutBox1, tn, 0, 0, 0);
    ng->addWidget(rangeLabel, r, 0);
    ng->addWidget(*from, r, 1);
    ng->addWidget(*to, r++, 2);
  }
  // After the loop this is the label of the z row. It is kept because the mode handler greys it
  // together with the z edits.
  Label7 = rangeLabel;
  NormalizeFactorLabel = Named(new QLabel("factor", Normalize3DCutBox1), "NormalizeFactorLabel");
  Normalize3DCutNormalizeFactorEdit = Named(new QLineEdit("0", Normalize3DCutBox1), "Normalize3DCutNormalizeFactorEdit");
  SpinButton2Up = Button(Normalize3DCutBox1, "SpinButton2Up", "+");
  SpinButton2Down = Button(Normalize3DCutBox1, "SpinButton2Down", "-");
  ng->addWidget(NormalizeFactorLabel, r, 0);
  ng->addWidget(Normalize3DCutNormalizeFactorEdit, r, 1);
  ng->addWidget(SpinButton2Up, r, 2);
  ng->addWidget(SpinButton2Down, r++, 3);
  NormalizeSmoothLabel = Named(new QLabel("smooth range", Normalize3DCutBox1), "NormalizeSmoothLabel");
  Normalize3DCutSmoothRangeEdit = Named(new QLineEdit("0", Normalize3DCutBox1), "Normalize3DCutSmoothRangeEdit");
  // Matches the starting mode, the constant factor, which does not use the smooth range.
  // Normalize3DCutNormalizeModeClick swaps the enabled fields when the mode changes.
  NormalizeSmoothLabel->setEnabled(false);
  Normalize3DCutSmoothRangeEdit->setEnabled(false);
  ng->addWidget(NormalizeSmoothLabel, r, 0);
  ng->addWidget(Normalize3DCutSmoothRangeEdit, r++, 1);
  Normalize3DCutNormalizeMode =
      RadioRow(Normalize3DCutBox1, ng, r, "Normalize3DCutNormalizeMode", {"const.normal.factor", "time-dependent curve"});
  // Steps over the two rows of radio buttons. The ranges take rows 1 to 3, the factor 4, the
  // smooth range 5 and the modes 6 and 7, so the buttons start at row 8.
  r += 2;
  Normalize3DCutGenerate = Button(Normalize3DCutBox1, "Normalize3DCutGenerate", "generate");
  Normalize3DCutReset = Button(Normalize3DCutBox1, "Normalize3DCutReset", "reset");
  Normalize3DSetMax = Button(Normalize3DCutBox1, "Normalize3DSetMax", "set to max");
  ng->addWidget(Normalize3DCutGenerate, r, 0);
  ng->addWidget(Normalize3DCutReset, r, 1);
  ng->addWidget(Normalize3DSetMax, r++, 2);
  SaveNormalize3DCuts = Button(Normalize3DCutBox1, "SaveNormalize3DCuts", "save");
  SaveNormalize3DCuts->setToolTip("saves adaptations on file");
  LoadNormalize3DCuts = Button(Normalize3DCutBox1, "LoadNormalize3DCuts", "load");
  LoadNormalize3DCuts->setToolTip("loads adaptations from file");
  ng->addWidget(SaveNormalize3DCuts, r, 0);
  ng->addWidget(LoadNormalize3DCuts, r, 1);
  Normalize3DCutBox1->hide();
  column->addWidget(Normalize3DCutBox1);
  ScrollProcessingBox->hide();

  IndCutGroupBox = Named(new QGroupBox("define individual cut", area), "IndCutGroupBox");
  auto* ig = new QGridLayout(IndCutGroupBox);
  const char* axisNames[] = {"x", "y", "z"};
  const char* hints[] = {"enter the first sample in x-direction for the cut",
                         "enter the first sample in y-direction for the cut",
                         "enter the first sample in z-direction for the cut"};
  // Adding a to the letter X gives X, Y and Z, so the labels are named IndPointX to IndPointZ. The
  // rows below use the digits 1 to 3 in the same place, which keeps the names distinct.
  for (int a = 0; a < 3; ++a) {
    auto* label = Named(new QLabel(axisNames[a], IndCutGroupBox), QString("IndPoint%1").arg(QChar('X' + a)).toLatin1().constData());
    ig->addWidget(label, 0, a + 1);
  }
  for (int p = 0; p < 3; ++p) {
    auto* label = Named(new QLabel(QString("%1. point:").arg(p + 1), IndCutGroupBox),
                        QString("IndPoint%1").arg(p + 1).toLatin1().constData());
    ig->addWidget(label, p + 1, 0);
    for (int a = 0; a < 3; ++a) {
      const QString name = QString("IndCut%1%2").arg(QChar('X' + a)).arg(p + 1);
      // Wide until the mode takes the cube's ranges: a parameter file may set them first.
      QSpinBox* s = SpinBox(IndCutGroupBox, name.toLatin1().constData(), -99999, 99999, 1);
      if (p == 0) s->setToolTip(hints[a]);
      // The nine edits are stored point by point, each point as x, y, z. The z of the second point
      // has p = 1 and a = 2 and so index 5. The handlers, the sketch and the file hooks depend on
      // this layout.
      IndCutPoints[static_cast<std::size_t>(p * 3 + a)] = s;
      ig->addWidget(s, p + 1, a + 1);
    }
    IndCutPointTexts[static_cast<std::size_t>(p)] =
        Named(new QLabel("1/1/1", IndCutGroupBox), QString("IndCutPoint%1").arg(p + 1).toLatin1().constData());
    // Room for three coordinates with their decimals.
    IndCutPointTexts[static_cast<std::size_t>(p)]->setMinimumWidth(190);
    ig->addWidget(IndCutPointTexts[static_cast<std::size_t>(p)], p + 1, 4);
  }
  IndCutAzimuth = Named(new QLabel("azimuth:", IndCutGroupBox), "IndCutAzimuth");
  IndCutDip = Named(new QLabel("dip: ", IndCutGroupBox), "IndCutDip");
  ig->addWidget(IndCutAzimuth, 4, 0, 1, 3);
  ig->addWidget(IndCutDip, 4, 3, 1, 2);
  ig->addWidget(Named(new QLabel("fill scale (%)", IndCutGroupBox), "IndCutToleranceLabel"), 5, 0, 1, 2);
  // A percentage, with 100 as the neutral start. It is passed unchanged to MakeIndividualCutPlane.
  IndCutTolerance = SpinBox(IndCutGroupBox, "IndCutTolerance", 1, 10000, 100);
  // While the window exists the time-slice parameter file keeps its
  // individual cut (X1, X2, X3, Y1, Y2, Y3, Z1, Z2, Z3, tolerance) after
  // the dialog's values; reading the file sets the edits without redrawing.
  TimeSliceFileHooks.ReadIndividualCut = [this] {
    std::array<std::int32_t, 10> values{};
    // The file is ordered by axis and the edits by point, so the indexes are transposed. The x of
    // the third point has k = 2 and a = 0: it is read from edit 6 and stored as value 2.
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t a = 0; a < 3; ++a) values[a * 3 + k] = IndCutPoints[k * 3 + a]->value();
    values[9] = IndCutTolerance->value();
    return values;
  };
  TimeSliceFileHooks.SetIndividualCut = [this](const std::array<std::int32_t, 10>& values, std::size_t count) {
    // The flag makes IndCutX1Change and IndCutToleranceChange return at once; otherwise every
    // value set here would rebuild the plane from a mixture of old and new coordinates.
    IndCutReadingParameters = true;
    // The reverse of the transposition above: value 2 goes to edit (2 % 3) * 3 + 2 / 3 = 6, the x
    // of the third point. With fewer than nine values in the file, the remaining edits keep what
    // they show.
    for (std::size_t i = 0; i < std::min<std::size_t>(count, 9); ++i)
      IndCutPoints[(i % 3) * 3 + i / 3]->setValue(values[i]);
    if (count >= 10) IndCutTolerance->setValue(values[9]);
    // The flag is cleared, not restored, so a caller that had set it finds it false after the
    // hook. Edits that must change quietly have to be changed before the file is read.
    IndCutReadingParameters = false;
  };
  IndCutTolerance->setToolTip("increase this factor if the cut will not be completely filled due to numerical "
                              "inaccuracies, decrease if more than one cut will be plotted");
  ig->addWidget(IndCutTolerance, 5, 2);
  AutoGenerateIndCut = Named(new QCheckBox("automatic", IndCutGroupBox), "AutoGenerateIndCut");
  GenerateIndCut = Button(IndCutGroupBox, "GenerateIndCut", "generate");
  CloseIndCut = Button(IndCutGroupBox, "CloseIndCut", "close");
  ig->addWidget(AutoGenerateIndCut, 6, 0, 1, 2);
  ig->addWidget(GenerateIndCut, 6, 2);
  ig->addWidget(CloseIndCut, 6, 3);
  // The cube cutting around the plane: none, or the whole cube range.
  Cube3DCutSetToZero = Button(IndCutGroupBox, "Cube3DCutSetToZero", "set to 0");
  Cube3DCutSetToMax = Button(IndCutGroupBox, "Cube3DCutSetToMax", "set to max");
  ig->addWidget(Cube3DCutSetToZero, 8, 0, 1, 2);
  ig->addWidget(Cube3DCutSetToMax, 8, 2, 1, 2);
  IndCutImage = Named(new QLabel(IndCutGroupBox), "IndCutImage");
  // The sketch picture takes its size from this label, and MakeIndCutSketch is given the width
  // alone, so the label should stay square.
  IndCutImage->setFixedSize(170, 170);
  ig->addWidget(IndCutImage, 7, 0, 1, 4);
  // The axis icons: z downward, or upward with the flipped z axis.
  Image15 = Named(new QLabel("x→ y↗ z↓", IndCutGroupBox), "Image15");
  Image16 = Named(new QLabel("x→ y↗ z↑", IndCutGroupBox), "Image16");
  // Both icons share one grid cell. DrawIndividualCutSketch shows exactly one of them, according
  // to the z-axis check box.
  ig->addWidget(Image15, 7, 4);
  ig->addWidget(Image16, 7, 4);
  Image16->hide();
  IndCutGroupBox->hide();

  // The menu is found by object name, so the main menu with its Analyse1 entry has to exist before
  // this method is called.
  QMenu* analyse = nullptr;
  for (QAction* a : MainMenu->actions())
    if (a->objectName() == "Analyse1") analyse = a->menu();
  Shift3Dcuts1 = Item(analyse, "Shift3Dcuts1", "Shift 3D-cuts");
  Normalize3Dcuts1 = Item(analyse, "Normalize3Dcuts1", "Normalize 3D-cuts");

  connect(Cube3DCutSetToZero, &QToolButton::clicked, this, [this] {
    for (QSpinBox* size : {CubeCutSizeX, CubeCutSizeY, CubeCutSizeZ}) size->setValue(0);
  });
  connect(Cube3DCutSetToMax, &QToolButton::clicked, this, [this] {
    CubeCutSizeX->setValue(Cube3DXmax->value());
    CubeCutSizeY->setValue(Cube3DYmax->value());
    CubeCutSizeZ->setValue(Cube3DZmax->value());
  });
  // The processing reads and filters the volumes, letting events through:
  // a second start is refused and the window stays until it has ended.
  connect(Apply3DProcessing, &QToolButton::clicked, this,
          [this] { platform::RunOfWindow(this, [this] { Apply3DProcessingClick(Apply3DProcessing); }); });
  // QCheckBox::clicked comes from the user, not from setChecked. This lets the two contrast
  // handlers untick each other without a second replot, and it means code that changes a box must
  // call the handler itself.
  connect(HistogramEqualization, &QCheckBox::clicked, this, [this] { HistogramEqualizationClick(); });
  connect(ContrastStretching, &QCheckBox::clicked, this, [this] { ContrastStretchingClick(); });
  for (QCheckBox* c : {SharpenEdges, MedianFilter, DilationErosionFilter, SquareAmplitudes, SquareAmplitudesUseMean})
    connect(c, &QCheckBox::clicked, this, [this] { SharpenEdgesClick(); });
  for (QComboBox* c : {FilterSize, SharpenEdgesStrength})
    connect(c, &QComboBox::activated, this, [this] { SharpenEdgesClick(); });
  connect(Shift3DCutActive, &QCheckBox::clicked, this, [this] { Shift3DCutActiveClick(); });
  // Unlike clicked, valueChanged and textChanged are also emitted when code sets a new value. The
  // editors below rely on CutEditorReplotEnabled or a QSignalBlocker to tell the filling of a
  // field from an entry by the user.
  connect(Shift3DCutNumber, &QSpinBox::valueChanged, this, [this] { Shift3DCutNumberChange(); });
  // The handler receives the widget that changed and compares it with the members, so that it
  // writes back one field of the row and not the whole row.
  for (QObject* o : {static_cast<QObject*>(Shift3DCutStartCut), static_cast<QObject*>(Shift3DCutEndCut)})
    connect(static_cast<QSpinBox*>(o), &QSpinBox::valueChanged, this, [this, o] { Shift3DCutFieldChange(o); });
  connect(Shift3DCutShiftRange, &QLineEdit::textChanged, this, [this] { Shift3DCutFieldChange(Shift3DCutShiftRange); });
  connect(Shift3DCutShiftMode, &QButtonGroup::idClicked, this, [this] { Shift3DCutFieldChange(Shift3DCutShiftMode); });
  connect(SpinButton1Up, &QToolButton::clicked, this, [this] { Shift3DCutSpinClick(true); });
  connect(SpinButton1Down, &QToolButton::clicked, this, [this] { Shift3DCutSpinClick(false); });
  connect(SaveShift3DCuts, &QToolButton::clicked, this, [this] { SaveShift3DCutsClick(); });
  connect(LoadShift3DCuts, &QToolButton::clicked, this, [this] { LoadShift3DCutsClick(); });
  connect(Normalize3DCutActive, &QCheckBox::clicked, this, [this] { Normalize3DCutActiveClick(); });
  connect(Normalize3DCutNumber, &QSpinBox::valueChanged, this, [this] { Normalize3DCutNumberChange(); });
  for (QSpinBox* s : {Normalize3DXCutStartEdit, Normalize3DXCutEndEdit, Normalize3DYCutStartEdit,
                      Normalize3DYCutEndEdit, Normalize3DZCutStartEdit, Normalize3DZCutEndEdit})
    connect(s, &QSpinBox::valueChanged, this, [this, s] { Normalize3DCutFieldChange(s); });
  for (QLineEdit* e : {Normalize3DCutNormalizeFactorEdit, Normalize3DCutSmoothRangeEdit})
    connect(e, &QLineEdit::textChanged, this, [this, e] { Normalize3DCutFieldChange(e); });
  connect(Normalize3DCutNormalizeMode, &QButtonGroup::idClicked, this, [this] { Normalize3DCutNormalizeModeClick(); });
  connect(SpinButton2Up, &QToolButton::clicked, this, [this] { Normalize3DCutSpinClick(true); });
  connect(SpinButton2Down, &QToolButton::clicked, this, [this] { Normalize3DCutSpinClick(false); });
  connect(Normalize3DCutGenerate, &QToolButton::clicked, this, [this] { Normalize3DCutGenerateClick(); });
  connect(Normalize3DCutReset, &QToolButton::clicked, this, [this] { Normalize3DCutResetClick(); });
  connect(Normalize3DSetMax, &QToolButton::clicked, this, [this] { Normalize3DSetMaxClick(); });
  connect(SaveNormalize3DCuts, &QToolButton::clicked, this, [this] { SaveNormalize3DCutsClick(); });
  connect(LoadNormalize3DCuts, &QToolButton::clicked, this, [this] { LoadNormalize3DCutsClick(); });
  connect(Shift3Dcuts1, &QAction::triggered, this, [this] { Shift3Dcuts1Click(); });
  connect(Normalize3Dcuts1, &QAction::triggered, this, [this] { Normalize3Dcuts1Click(); });
  connect(SpeedButton24, &QToolButton::clicked, this, [this] { SpeedButton24Click(); });
  // The other buttons of the cut-kind group end the mode.
  for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton25})
    connect(b, &QToolButton::clicked, this, [this] { SpeedButton24->setChecked(false); });
  // Changing a spin box's range can clamp its value and so emit this signal too, which is why
  // SpeedButton24Click raises IndCutReadingParameters before it sets the ranges.
  for (QSpinBox* s : IndCutPoints) connect(s, &QSpinBox::valueChanged, this, [this] { IndCutX1Change(); });
  // Ticking "automatic" draws the cut points at once.
  connect(AutoGenerateIndCut, &QCheckBox::clicked, this, [this] { GenerateIndCutClick(AutoGenerateIndCut); });
  connect(GenerateIndCut, &QToolButton::clicked, this, [this] { GenerateIndCutClick(GenerateIndCut); });
  connect(IndCutTolerance, &QSpinBox::valueChanged, this, [this] { IndCutToleranceChange(); });
  connect(CloseIndCut, &QToolButton::clicked, this, [this] { CloseIndCutClick(); });

  // The reader resets the normalize table after every primary read once
  // the curves exist; the adjustment of two files ends in the dialog.
  Read3DHooks.Normalize3DCutReset = [this] {
    if (Normalize3DCurvesExist()) Normalize3DCutResetClick();
  };
  AdjustHooks.Apply3DProcessing = [this] { Apply3DProcessingClick(tools_ ? static_cast<QObject*>(tools_) : this); };
  // The two hooks hold the window's pointer, so they are emptied when the panel is destroyed along
  // with the window. The lambda captures nothing, as the window's own members may be gone by then.
  connect(ProcessingPanel, &QObject::destroyed, [] {
    Read3DHooks.Normalize3DCutReset = nullptr;
    AdjustHooks.Apply3DProcessing = nullptr;
  });
  // The shift table lives in TraceResampling, outside the window, and would otherwise carry its
  // rows from an earlier window into this one.
  ClearShift3DCutTable();
}

// ---------------------------------------------------------------- processing dialog

namespace {

// One read of the processing run; the hook (tests) stands for the reader.
bool ReadForProcessing(const TKor3DProcessingForm& form, std::int32_t fileIndex, std::int32_t actWindow,
                       T3DSmallIntArray& data) {
  auto& s = Volume3DState;
  // The dialog's options are stored anew before each read, so a run with several reads applies the
  // same options to all of them. What differs between those reads is the processing mode, which
  // the caller changes in the state.
  form.StoreReadOptions();
  // A local copy goes to the reader, so the file name kept in the state stays as it is whatever
  // the reader does with its argument.
  std::string name = s.Volume3DFileName[static_cast<std::size_t>(fileIndex)];
  bool error = false;
  const std::int32_t format = s.Volume3DFileFormat[static_cast<std::size_t>(fileIndex)];
  if (Kor3DProcessingReadHook)
    Kor3DProcessingReadHook(name, error, actWindow, data, format);
  else
    Read3DDataIntoRam(name, error, actWindow, data, format, false);
  // The outcome is kept in the state as well as returned. With several reads in a run, the state
  // holds the result of the last one.
  s.Volume3DLoadError = error;
  return !error;
}

} // namespace

void TKor3DAnalysis::Apply3DProcessingClick(QObject* sender) {
  // Reached from the button and from other commands: the window stays
  // until the reads and filters have ended.
  const platform::TWindowRunGuard running(this);
  auto& s = Volume3DState;
  TKor3DProcessingForm& form = *Kor3DProcessingForm;
  // Step 2: the dialog shows how the volumes came into memory.
  if (s.SlicesFromWorkVolume) s.Volume3DProcessingMode[1] = 3;
  // An overlaid file is shown in the dialog as mode 3 of the second group. Setting Second3DFile as
  // well makes the run below read the second file again, even though the overlay flag is cleared
  // after the dialog.
  if (s.OverlayLoadActive) {
    s.Volume3DProcessingMode[2] = 3;
    s.Second3DFile = true;
  }
  form.GroupBox1->show();
  form.GroupBox2->setVisible(s.Second3DFile || s.OverlayLoadActive);
  form.ShowModal();
  // Cleared after it has served the dialog. The run sets it again if the modes chosen there still
  // ask for an overlay, and its second part can then take a set flag as a sign that the first part
  // has done so.
  s.OverlayLoadActive = false;
  // Switching the overlay off reads the primary again without it.
  if (sender == overlaid3Dfile1) s.Volume3DProcessingChanged[1] = true;
  // Each read stops the run when it fails: what is in memory is replotted,
  // the reader has said what went wrong.
  const auto run = [&]() -> bool {
    // A second file forces the primary to be read again even if its own options did not change,
    // because an overlay is read into the same volume and needs a fresh primary beneath it.
    if (s.Volume3DProcessingChanged[1] || s.Second3DFile) {
      if (!ReadForProcessing(form, 1, 1, s.Volume3D)) return false;
      // Mode 3 keeps two versions of the primary: the first read has filled Volume3D, and a
      // further read with the modes 0 and 2 fills Volume3DWork, from which the time slices are
      // then taken.
      if (s.Volume3DProcessingMode[1] == 3) {
        s.Volume3DProcessingMode[1] = 0;
        s.Volume3DProcessingMode[2] = 2;
        s.SlicesFromWorkVolume = true;
        if (!ReadForProcessing(form, 1, 2, s.Volume3DWork)) {
          // The flag and the mode were set for the read that has just failed. They are taken back,
          // so that the plot does not draw slices from a work volume that was not filled properly.
          s.SlicesFromWorkVolume = false;
          s.Volume3DProcessingMode[2] = 0;
          return false;
        }
        // The value 2 was needed for the read alone. Mode 3 now sends a second file into the
        // overlay branch below.
        s.Volume3DProcessingMode[2] = 3;
        // Volume3DWork is now occupied by the primary's second version, so the second file cannot
        // have a volume of its own. It becomes an overlay, and the second view is hidden.
        if (s.Second3DFile) {
          s.OverlayLoadActive = true;
          Overlaid3DFileChecked = true;
        }
        s.Second3DFile = false;
        ScrollBoxes[2]->hide();
        Reset1Click();
      } else {
        s.SlicesFromWorkVolume = false;
      }
    }
    if (s.Second3DFile || s.OverlayLoadActive) {
      // True when the first part has not already turned the second file into an overlay. In the
      // other case Reset1Click has run there, and it is not repeated below.
      const bool elseCase = !s.OverlayLoadActive;
      if (s.Volume3DProcessingMode[2] == 3) {
        s.Second3DFile = false;
        s.OverlayLoadActive = true;
        Overlaid3DFileChecked = true;
        if (s.SlicesFromWorkVolume) {
          // The overlay has to go into both versions of the primary, each with the matching mode:
          // 0 for Volume3D and 2 for Volume3DWork. A primary in mode 3 with a second file
          // therefore takes four reads, file 1 twice and then file 2 twice.
          s.Volume3DProcessingMode[2] = 0;
          if (!ReadForProcessing(form, 2, 2, s.Volume3D)) return false;
          s.Volume3DProcessingMode[2] = 2;
          if (!ReadForProcessing(form, 2, 2, s.Volume3DWork)) return false;
        } else {
          // The overlaid file gets the primary's processing.
          s.Volume3DProcessingMode[2] = s.Volume3DProcessingMode[1];
          if (!ReadForProcessing(form, 2, 2, s.Volume3D)) return false;
        }
        s.Second3DFile = false;
        ScrollBoxes[2]->hide();
        // Puts back the overlay mode, which had been replaced by the mode of each single read. The
        // next opening of the dialog and the next run look at this value.
        s.Volume3DProcessingMode[2] = 3;
        if (elseCase) Reset1Click();
      } else if (s.Second3DFile) {
        // Without an overlay the second file stays a volume of its own, read into Volume3DWork and
        // shown in the second view.
        if (!ReadForProcessing(form, 2, 2, s.Volume3DWork)) return false;
      }
    }
    return true;
  };
  // The result is dropped on purpose: the view is reset and redrawn from the volumes in memory
  // whether the reads succeeded or stopped early.
  run();
  Reset1Click();
}

void TKor3DAnalysis::HistogramEqualizationClick() {
  // Equalization and stretching exclude each other, though both may be off. Unticking the other
  // box by code emits no click, so a single replot follows.
  if (HistogramEqualization->isChecked()) ContrastStretching->setChecked(false);
  PlotButtonClick(HistogramEqualization);
}

void TKor3DAnalysis::ContrastStretchingClick() {
  if (ContrastStretching->isChecked()) HistogramEqualization->setChecked(false);
  PlotButtonClick(ContrastStretching);
}

void TKor3DAnalysis::SharpenEdgesClick() {
  // The other display modes take the filters at their next replot.
  if (View3D.ThreeDDisplayMode2) PlotButtonClick(SharpenEdges);
}

void TKor3DAnalysis::SetCutRenderFilters(TSliceRenderRequest& request) const {
  // These two choices travel with the render request, while the other filters change the values in
  // CutBuffer beforehand in ApplyCutProcessing.
  request.HistogramEqualization = HistogramEqualization->isChecked();
  request.ContrastStretching = ContrastStretching->isChecked();
}

void TKor3DAnalysis::ApplyCutProcessing(std::int32_t box, T3DCutKind kind, std::int32_t cut) {
  // Works in place on CutBuffer, which must already hold the cut. The steps run in a fixed order
  // of shift, normalize, median, dilation with erosion, sharpening and squaring, and each takes
  // the result of the one before, so changing the order changes the picture.
  const auto& v = View3D;
  const std::int32_t width = v.CutWidthPoints, height = v.CutHeightPoints;
  // The second file shifted as a whole has its own entry (applied before).
  if (Shift3DCutActive->isChecked() && !(box == 2 && Volume3DState.ShiftSecondFile))
    Apply3DCutShift(CutBuffer, kind, cut, width, height, CutShiftTable(), Header.TraceIncrement);
  if (Normalize3DCutActive->isChecked()) {
    // A kind that is neither an x-cut nor a y-cut is treated as a time slice.
    const TNormalizeCutAxes axes = kind == T3DCutKind::XCuts   ? TNormalizeCutAxes::XCut
                                   : kind == T3DCutKind::YCuts ? TNormalizeCutAxes::YCut
                                                               : TNormalizeCutAxes::Slice;
    ApplyNormalize3DToCut(CutBuffer, axes, cut, width, height);
  }
  // The filters below receive no size as an argument, so the size of this cut is put into the
  // buffer before they run. The shift and normalize steps above were given it directly.
  CutBuffer.CutWidthPoints = width;
  CutBuffer.CutHeightPoints = height;
  const std::int32_t size = FilterSize->currentIndex();
  if (MedianFilter->isChecked()) FilterCutBuffer(cfMedian, size);
  if (DilationErosionFilter->isChecked()) {
    // Dilation followed by erosion is a morphological closing: small gaps are filled while larger
    // shapes keep roughly their size. In the opposite order it would be an opening, which removes
    // small peaks instead.
    FilterCutBuffer(cfDilation, size);
    FilterCutBuffer(cfErosion, size);
  }
  if (SharpenEdges->isChecked()) SharpenCutBuffer(SharpenEdgesStrength->currentIndex());
  // Squaring shares the function with sharpening, mode 11 with the mean and 10 without. It comes
  // last, so the filters above still see the values before squaring.
  if (SquareAmplitudes->isChecked()) SharpenCutBuffer(SquareAmplitudesUseMean->isChecked() ? 11 : 10);
}

// ---------------------------------------------------------------- shift table

void TKor3DAnalysis::Shift3DCutActiveClick() {
  // The state is read from the box and not passed in, because Shift3Dcuts1Click also calls this
  // handler after unticking the box by code.
  const bool on = Shift3DCutActive->isChecked();
  Shift3DCutBox1->setVisible(on);
  // The outer box holds both editors, so it stays open as long as either of them is active.
  ScrollProcessingBox->setVisible(on || Normalize3DCutActive->isChecked());
  // isVisibleTo asks whether the box would show if the window were shown. isVisible would be false
  // while the window is still hidden, and the box would not be placed.
  if (ScrollProcessingBox->isVisibleTo(this)) {
    ScrollProcessingBox->adjustSize();
    QWidget* area = ScrollProcessingBox->parentWidget();
    // Aligns the box with the right edge of the view area. An area 900 wide and a box 300 wide
    // give x = 600; if the box is wider than the area, x stays 0 so that its left side can be
    // reached.
    ScrollProcessingBox->move(std::max(0, area->width() - ScrollProcessingBox->width()), 20);
    ScrollProcessingBox->raise();
  }
  if (on) {
    // The labels name the direction the cut numbers count in, which depends on how the lines lie.
    // They are set when the editor opens.
    const bool alongX = LinesAreXY();
    Shift3DCutStartLabel->setText(alongX ? "start y-cut" : "start x-cut");
    Shift3DCutEndLabel->setText(alongX ? "end y-cut" : "end x-cut");
    Shift3DCutNumberChange();
  }
  Reset1Click();
}

void TKor3DAnalysis::Shift3DCutNumberChange() {
  const TShift3DCutRow& row = TraceResampling.Shift3DCutTable[static_cast<std::size_t>(Shift3DCutNumber->value() - 1)];
  // Filling the fields emits their change signals. With the flag down, Shift3DCutFieldChange
  // ignores them; otherwise a clamped number or a shift rounded to seven digits would be written
  // back to the row, with a replot for each field.
  CutEditorReplotEnabled = false;
  Shift3DCutStartCut->setValue(row.First);
  Shift3DCutEndCut->setValue(row.Last);
  Shift3DCutShiftRange->setText(G7(row.Shift));
  // A flag other than 1, which a loaded file could contain, is shown as the first choice. The row
  // itself is not altered by this.
  SetRadioItemIndex(Shift3DCutShiftMode, row.Flag == 1 ? 1 : 0);
  CutEditorReplotEnabled = true;
}

void TKor3DAnalysis::Shift3DCutFieldChange(QObject* sender) {
  TShift3DCutRow& row = TraceResampling.Shift3DCutTable[static_cast<std::size_t>(Shift3DCutNumber->value() - 1)];
  if (!CutEditorReplotEnabled) return;
  if (sender == Shift3DCutStartCut) row.First = Shift3DCutStartCut->value();
  if (sender == Shift3DCutEndCut) row.Last = Shift3DCutEndCut->value();
  // A text that is not yet a number ends the handler here, so the row keeps its last shift and
  // nothing is redrawn until the entry can be read.
  if (sender == Shift3DCutShiftRange && !TakeNumber(Shift3DCutShiftRange, row.Shift)) return;
  // Keeps the flag from becoming negative should no button be checked.
  if (sender == Shift3DCutShiftMode) row.Flag = std::max(0, RadioItemIndex(Shift3DCutShiftMode));
  PlotButtonClick(Shift3DCutNumber);
}

void TKor3DAnalysis::Shift3DCutSpinClick(bool up) {
  TShift3DCutRow& row = TraceResampling.Shift3DCutTable[static_cast<std::size_t>(Shift3DCutNumber->value() - 1)];
  // Steps by ten percent of the current value, so up and down do not cancel exactly: 100 becomes
  // 110 and then 99. A shift of 0 stays 0, and a first value has to be typed in.
  row.Shift = static_cast<float>(row.Shift * (up ? 1.1 : 0.9));
  // Setting the text triggers Shift3DCutFieldChange, which reads the number back into the row and
  // replots; that is why there is no plot call here. The row ends up with the seven digits shown.
  Shift3DCutShiftRange->setText(G7(row.Shift));
}

void TKor3DAnalysis::SaveShift3DCutsClick() {
  const std::string path = Shift3DCutFilePath();
  if (!WriteShift3DCutFile(path)) platform::ShowError(kWriteFailedMessage + path);
}

void TKor3DAnalysis::LoadShift3DCutsClick() {
  ReadShift3DCutFile(Shift3DCutFilePath());
  {
    // setValue would call Shift3DCutNumberChange if the number was not 1 already, but not if it
    // was. Blocking the signal and calling the method below loads the new row exactly once in both
    // cases.
    const QSignalBlocker quiet(Shift3DCutNumber);
    Shift3DCutNumber->setValue(1);
  }
  Shift3DCutNumberChange();
  PlotButtonClick(LoadShift3DCuts);
}

// ---------------------------------------------------------------- normalize table

void TKor3DAnalysis::Normalize3DCutActiveClick() {
  const bool on = Normalize3DCutActive->isChecked();
  Normalize3DCutBox1->setVisible(on);
  ScrollProcessingBox->setVisible(on || Shift3DCutActive->isChecked());
  if (ScrollProcessingBox->isVisibleTo(this)) {
    ScrollProcessingBox->adjustSize();
    QWidget* area = ScrollProcessingBox->parentWidget();
    ScrollProcessingBox->move(std::max(0, area->width() - ScrollProcessingBox->width()), 20);
    ScrollProcessingBox->raise();
  }
  // The table is reset when EnsureNormalize3DCurves returns true. Otherwise the regions and the
  // edits are left as they are, so ticking the box again does not discard them.
  if (on && EnsureNormalize3DCurves()) Normalize3DCutResetClick();
  Reset1Click();
}

void TKor3DAnalysis::Normalize3DCutNumberChange() {
  // The regions are addressed by the number itself, counted from 1, unlike the shift table, where
  // 1 is subtracted.
  const TNormalizeRegion& r = NormalizeTable.Regions[static_cast<std::size_t>(Normalize3DCutNumber->value())];
  // The flag keeps Normalize3DCutFieldChange from writing the values back and replotting while the
  // fields are filled one after another.
  CutEditorReplotEnabled = false;
  Normalize3DXCutStartEdit->setValue(r.XFrom);
  Normalize3DXCutEndEdit->setValue(r.XTo);
  Normalize3DYCutStartEdit->setValue(r.YFrom);
  Normalize3DYCutEndEdit->setValue(r.YTo);
  Normalize3DZCutStartEdit->setValue(r.ZFrom);
  Normalize3DZCutEndEdit->setValue(r.ZTo);
  Normalize3DCutNormalizeFactorEdit->setText(G7(r.Factor));
  Normalize3DCutSmoothRangeEdit->setText(G7(r.SmoothLength));
  CutEditorReplotEnabled = true;
  // The mode belongs to the whole table and not to the region, so it is the same for every number.
  // The buttons report user clicks alone, and so they can be set after the flag is up again.
  SetRadioItemIndex(Normalize3DCutNormalizeMode, NormalizeTable.NormalizeMode == 1 ? 1 : 0);
}

void TKor3DAnalysis::Normalize3DCutFieldChange(QObject* sender) {
  TNormalizeRegion& r = NormalizeTable.Regions[static_cast<std::size_t>(Normalize3DCutNumber->value())];
  // Also false while Normalize3DCutResetClick changes the ranges; the values clamped by that must
  // not reach the region.
  if (!CutEditorReplotEnabled) return;
  if (sender == Normalize3DXCutStartEdit) r.XFrom = Normalize3DXCutStartEdit->value();
  if (sender == Normalize3DXCutEndEdit) r.XTo = Normalize3DXCutEndEdit->value();
  if (sender == Normalize3DYCutStartEdit) r.YFrom = Normalize3DYCutStartEdit->value();
  if (sender == Normalize3DYCutEndEdit) r.YTo = Normalize3DYCutEndEdit->value();
  if (sender == Normalize3DZCutStartEdit) r.ZFrom = Normalize3DZCutStartEdit->value();
  if (sender == Normalize3DZCutEndEdit) r.ZTo = Normalize3DZCutEndEdit->value();
  if (sender == Normalize3DCutNormalizeFactorEdit && !TakeNumber(Normalize3DCutNormalizeFactorEdit, r.Factor)) return;
  if (sender == Normalize3DCutSmoothRangeEdit && !TakeNumber(Normalize3DCutSmoothRangeEdit, r.SmoothLength)) return;
  PlotButtonClick(Normalize3DCutNumber);
}

void TKor3DAnalysis::Normalize3DCutNormalizeModeClick() {
  const int mode = std::max(0, RadioItemIndex(Normalize3DCutNormalizeMode));
  NormalizeTable.NormalizeMode = mode;
  // The constant factor uses the factor and the z range, the time-dependent curve uses the smooth
  // range. The fields of the mode not chosen are greyed out but keep their contents.
  for (QWidget* w : std::initializer_list<QWidget*>{NormalizeFactorLabel, Normalize3DCutNormalizeFactorEdit,
                                                    SpinButton2Up, SpinButton2Down, Normalize3DZCutStartEdit,
                                                    Normalize3DZCutEndEdit, Label7})
    w->setEnabled(mode == 0);
  NormalizeSmoothLabel->setEnabled(mode == 1);
  Normalize3DCutSmoothRangeEdit->setEnabled(mode == 1);
  PlotButtonClick(Normalize3DCutNormalizeMode->button(mode));
}

void TKor3DAnalysis::Normalize3DCutSpinClick(bool up) {
  TNormalizeRegion& r = NormalizeTable.Regions[static_cast<std::size_t>(Normalize3DCutNumber->value())];
  // The same proportional step as for the shift, so a factor of 0 does not move. The new text then
  // triggers Normalize3DCutFieldChange, which does the replot.
  r.Factor = static_cast<float>(r.Factor * (up ? 1.1 : 0.9));
  Normalize3DCutNormalizeFactorEdit->setText(G7(r.Factor));
}

void TKor3DAnalysis::Normalize3DCutGenerateClick() {
  const auto& s = Volume3DState;
  // The curves have to exist before a region can be generated; here the button itself makes sure
  // of it, and the return value is not needed.
  EnsureNormalize3DCurves();
  // The factor is worked out from the work volume while the time slices come from it, and from the
  // primary volume otherwise.
  const T3DSmallIntArray& volume = s.SlicesFromWorkVolume ? s.Volume3DWork : s.Volume3D;
  const std::int32_t n = Normalize3DCutNumber->value();
  GenerateNormalize3DBox(n, volume, Header.TimeIncrement);
  // The region already holds the generated factor. The signal is blocked so that the rounded text
  // is not read back over it.
  const QSignalBlocker quiet(Normalize3DCutNormalizeFactorEdit);
  Normalize3DCutNormalizeFactorEdit->setText(G7(NormalizeTable.Regions[static_cast<std::size_t>(n)].Factor));
}

void TKor3DAnalysis::Normalize3DCutResetClick() {
  const auto& s = Volume3DState;
  // Narrowing a range clamps the value shown and emits valueChanged, which would otherwise
  // overwrite the region with the clamped number.
  CutEditorReplotEnabled = false;
  // The ranges must be set before the table is shown again at the end: setValue clamps to them,
  // and with the starting range of 0 to 0 each limit would be shown as 0. An axis without samples
  // gets the range 0 to 0.
  for (auto [edit, count] : {std::pair{Normalize3DXCutStartEdit, s.Volume3DAxisCountX},
                             std::pair{Normalize3DXCutEndEdit, s.Volume3DAxisCountX},
                             std::pair{Normalize3DYCutStartEdit, s.Volume3DAxisCountY},
                             std::pair{Normalize3DYCutEndEdit, s.Volume3DAxisCountY},
                             std::pair{Normalize3DZCutStartEdit, s.Volume3DAxisCountZ},
                             std::pair{Normalize3DZCutEndEdit, s.Volume3DAxisCountZ}})
    edit->setRange(0, std::max(0, count));
  CutEditorReplotEnabled = true;
  NormalizeTable.NormalizeMode = 0;
  SetRadioItemIndex(Normalize3DCutNormalizeMode, 0);
  ResetNormalize3DTable(s.Volume3DAxisCountZ);
  {
    const QSignalBlocker quiet(Normalize3DCutNumber);
    // The signal is blocked because the explicit call below loads region 1 whether or not the
    // number changed.
    Normalize3DCutNumber->setValue(1);
  }
  Normalize3DCutNumberChange();
}

void TKor3DAnalysis::Normalize3DSetMaxClick() {
  // Widens the region to the full x and y extent and leaves its z range alone. The signals are not
  // blocked here: it is through them that Normalize3DCutFieldChange stores each limit and replots.
  Normalize3DXCutStartEdit->setValue(1);
  Normalize3DXCutEndEdit->setValue(Normalize3DXCutEndEdit->maximum());
  Normalize3DYCutStartEdit->setValue(1);
  Normalize3DYCutEndEdit->setValue(Normalize3DYCutEndEdit->maximum());
}

void TKor3DAnalysis::SaveNormalize3DCutsClick() {
  const std::string path = Normalize3DCutFilePath();
  if (!WriteNormalize3DCutFile(path)) platform::ShowError(kWriteFailedMessage + path);
}

void TKor3DAnalysis::LoadNormalize3DCutsClick() {
  ReadNormalize3DCutFile(Normalize3DCutFilePath());
  {
    // As in the shift editor, the number goes to 1 quietly and the call after it fills the fields
    // once from the table just read.
    const QSignalBlocker quiet(Normalize3DCutNumber);
    Normalize3DCutNumber->setValue(1);
  }
  Normalize3DCutNumberChange();
  PlotButtonClick(LoadNormalize3DCuts);
}

namespace {

// The menu commands: the corrected file is written by the operations
// dialog and read again; false when the command ended before the read.
bool RunCutTableOperation(QWidget* window, const char* caption) {
  auto& s = Volume3DState;
  // Without a primary file there is nothing to correct, so the command ends before the dialog
  // opens, and the callers leave their check box as it is.
  if (s.Volume3DFileName[1].empty()) return false;
  auto* form = new TUse3DInterpolationForm(window);
  form->setWindowTitle(caption);
  platform::RunOwnedModal(form, [form] { return form->ShowModal(); });
  s.OverlayLoadActive = false;
  // The dialog's return value is not used; a cancelled operation is recognised by the flag in
  // ProcessingStatus.
  return !ProcessingStatus.CancelRequested;
}

// The corrected file read again as the primary, and once more as the
// envelope copy while the time slices come from it.
void ReadCorrectedPrimary(TKor3DAnalysis& w) {
  auto& s = Volume3DState;
  // The primary is read first in any case. The second read follows if that one succeeded and the
  // time slices come from the work volume.
  if (!ReadForProcessing(*w.Kor3DProcessingForm, 1, 1, s.Volume3D) || !s.SlicesFromWorkVolume) return;
  s.Volume3DProcessingMode[1] = 0, s.Volume3DProcessingMode[2] = 2;
  const bool ok = ReadForProcessing(*w.Kor3DProcessingForm, 1, 2, s.Volume3DWork);
  // Mode 2 was meant for the read alone, so 3 is put back before the result is looked at, on
  // failure as well.
  s.Volume3DProcessingMode[2] = 3;
  if (!ok) s.SlicesFromWorkVolume = false;
  // The overlay flag is taken from Second3DFile and must be set before the next line clears it. As
  // in Apply3DProcessingClick, the work volume is occupied and cannot serve a second view.
  if (s.Second3DFile) s.OverlayLoadActive = true;
  s.Second3DFile = false;
  w.ScrollBoxes[2]->hide();
}

} // namespace

void TKor3DAnalysis::Shift3Dcuts1Click() {
  // The operation and the read of its file are the window's run.
  const platform::TWindowRunGuard run(this);
  if (!RunCutTableOperation(this, kShiftCutsCaption)) return;
  ReadCorrectedPrimary(*this);
  // The file now carries the correction.
  Shift3DCutActive->setChecked(false);
  Shift3DCutActiveClick();
}

void TKor3DAnalysis::Normalize3Dcuts1Click() {
  const platform::TWindowRunGuard run(this);
  if (!RunCutTableOperation(this, kNormalizeCaption)) return;
  ReadCorrectedPrimary(*this);
  // As with the shift, the normalization is now in the data and must not be applied to each cut
  // again.
  Normalize3DCutActive->setChecked(false);
  Normalize3DCutActiveClick();
}

// ---------------------------------------------------------------- individual cut

namespace {

// Collects the edits into points in the order x, y, z per point, so edits 3 to 5 make up the
// second point.
std::array<TIndCutPoint, 3> IndCutPointsOf(const std::array<QSpinBox*, 9>& edits) {
  std::array<TIndCutPoint, 3> p;
  for (std::size_t k = 0; k < 3; ++k)
    p[k] = {edits[k * 3]->value(), edits[k * 3 + 1]->value(), edits[k * 3 + 2]->value()};
  return p;
}

// The check box is looked up by name at each call. The result is null if the window has none, and
// the caller has to test for that.
QCheckBox* FlipZAxisOf(QWidget* window) { return window->findChild<QCheckBox*>("FlipZAxis"); }

std::string Degrees(double radians) { return platform::FormatFixed(radians * 180 / std::numbers::pi, 15, 3); }

} // namespace

void TKor3DAnalysis::SpeedButton24Click() {
  // Clicking a checkable button that is already checked would switch it off; setting it here keeps
  // the mode on when it is clicked again.
  SpeedButton24->setChecked(true);
  const auto& s = Volume3DState;
  {
    // The point edits take the cube range and the stored definition
    // without running the change handler.
    IndCutReadingParameters = true;
    for (std::size_t i = 0; i < IndCutPoints.size(); ++i) {
      const std::size_t a = i % 3;
      const int lo = a == 0 ? s.CubeSampleMinX : a == 1 ? s.CubeSampleMinY : s.CubeSampleMinZ;
      const int hi = a == 0 ? s.CubeSampleMaxX : a == 1 ? s.CubeSampleMaxY : s.CubeSampleMaxZ;
      // Guards against a reversed range: if the maximum lies below the minimum, both limits become
      // the minimum, so 1 and 0 give the range 1 to 1.
      IndCutPoints[i]->setRange(std::min(lo, std::max(lo, hi)), std::max(lo, hi));
    }
    // The project's time-slice parameter file keeps the cut after the
    // dialog's values; a project without one leaves the edits as they are.
    ReadTimeSliceParameterFile("", true);
    IndCutReadingParameters = false;
  }
  auto& v = View3D;
  // The three ordinary cut kinds are switched off before the views are set, so that none of them
  // remains active beside the individual cut.
  v.ThreeDXCutsMode = v.ThreeDYCutsMode = v.ThreeDSlicesMode = false;
  IndCutGroupBox->adjustSize();
  QWidget* area = IndCutGroupBox->parentWidget();
  IndCutGroupBox->move(std::max(0, area->width() - IndCutGroupBox->width()), 20);
  IndCutGroupBox->show();
  IndCutGroupBox->raise();
  Set3DView(SpeedButton24, true, 1, false, true);
  if (s.Second3DFile) Set3DView(SpeedButton24, true, 2, false, true);
  // Uses click and not setChecked so that the button's own handler runs, and tests the state first
  // because a click on a checked button could switch it off. The line below does the same for the
  // full planes if that button exists.
  if (!SpeedButton19->isChecked()) SpeedButton19->click();
  if (auto* full = findChild<QAbstractButton*>("Cube3DFullPlanes"); full && !full->isChecked()) full->click();
  // Draws the cube and the three points without the plane's pixels, which appear once a cut is
  // generated.
  DrawIndividualCutSketch(true, false);
}

void TKor3DAnalysis::IndCutX1Change() {
  if (IndCutReadingParameters) return;
  const auto& s = Volume3DState;
  const std::array<TIndCutPoint, 3> p = IndCutPointsOf(IndCutPoints);
  std::array<std::array<double, 3>, 3> real{};
  for (std::size_t k = 0; k < 3; ++k) {
    // Samples count from 1, so sample 1 lies at the cube's origin. With an increment of 0.05 and
    // an origin of 2, sample 21 lies at 20 * 0.05 + 2 = 3.
    real[k][0] = static_cast<float>((p[k].X - 1) * s.Volume3DAxisIncrementX + s.CubeOriginX);
    real[k][1] = static_cast<float>((p[k].Y - 1) * s.Volume3DAxisIncrementY + s.CubeOriginY);
    real[k][2] = static_cast<float>((p[k].Z - 1) * s.Volume3DAxisIncrementZ + s.CubeOriginZ);
    IndCutPointTexts[k]->setText(AnsiToQString(platform::FormatFixed(real[k][0], 15, 3) + "\\" +
                                               platform::FormatFixed(real[k][1], 15, 3) + "\\" +
                                               platform::FormatFixed(real[k][2], 15, 3)));
  }
  // Must come before the azimuth, which is taken from the IndividualCutPlane rebuilt in this call.
  // Passing the check box as the sender draws the plane's pixels only while "automatic" is ticked.
  GenerateIndCutClick(AutoGenerateIndCut);
  const double azimuth = IndividualCutAzimuth(IndividualCutPlane, s.Volume3DAxisIncrementX, s.Volume3DAxisIncrementY);
  IndCutAzimuth->setText(AnsiToQString("azimuth: " + Degrees(azimuth) + " \xB0"));
  // A time axis becomes depth with half the plot velocity.
  double k = 1;
  if (Header.TimeAxisIsTime) {
    // The unit call returns three values, of which the factor alone is used here.
    float factor = 1, perBase = 1;
    std::string unit;
    GetVelocityUnitFactor(factor, perBase, unit, true);
    k = Settings.PlotVelocity * 0.5 * factor;
  }
  // Scaled after the coordinate texts were written, so these keep the time while the dip is worked
  // out in lengths. With a velocity of 0.1 and a factor of 1, a time of 20 becomes a depth of 1.
  for (auto& point : real) point[2] *= k;
  IndCutDip->setText(AnsiToQString("dip: " + Degrees(IndividualCutDip(real)) + " \xB0"));
}

void TKor3DAnalysis::GenerateIndCutClick(QObject* sender) {
  // The plane is rebuilt on every call, even when its pixels are not drawn, because the azimuth
  // and the sketch read it from the member.
  IndividualCutPlane = MakeIndividualCutPlane(IndCutPointsOf(IndCutPoints), IndCutTolerance->value());
  DrawIndividualCutSketch(true, sender == AutoGenerateIndCut ? AutoGenerateIndCut->isChecked() : true);
}

void TKor3DAnalysis::IndCutToleranceChange() {
  // The tolerance matters while the individual cut is the active kind. A value set from the
  // parameter file is ignored here, as the points may still be incomplete.
  if (SpeedButton24->isChecked() && !IndCutReadingParameters) GenerateIndCutClick(AutoGenerateIndCut);
}

void TKor3DAnalysis::CloseIndCutClick() {
  // The whole file is written from the parameter set and the edits, so that a
  // project without one gets the set's values, never zeros. A failed write is
  // reported by the writer and keeps the earlier file.
  WriteTimeSliceParameterFile("", true);
  IndCutGroupBox->hide();
}

void TKor3DAnalysis::DrawIndividualCutSketch(bool newPicture, bool drawCutPoints) {
  const QCheckBox* flip = FlipZAxisOf(this);
  const bool flipped = flip && flip->isChecked();
  Image16->setVisible(flipped);
  Image15->setVisible(!flipped);
  // The picture outlives the call so that a later one can draw over it. On the first call it is
  // empty, the sizes differ, and a white picture is made even if newPicture is false.
  static QImage picture;
  if (newPicture || picture.size() != IndCutImage->size()) {
    picture = QImage(IndCutImage->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
  }
  // The maxima of the first point stand for the cube's size, as SpeedButton24Click gives all three
  // points the same range per axis. Until then they are still the wide starting limits.
  const TIndCutSketch sketch = MakeIndCutSketch(picture.width(), IndCutPoints[0]->maximum(),
                                                IndCutPoints[1]->maximum(), IndCutPoints[2]->maximum(), flipped);
  QPainter painter(&picture);
  // Without a volume there is nothing to project the points into, so the pixels and markers are
  // left out and just the outline is drawn.
  if (sketch.HasVolume()) {
    if (drawCutPoints) {
      const auto& s = Volume3DState;
      const TIndCutRange range{s.CubeSampleMinX, s.CubeSampleMaxX, s.CubeSampleMinY,
                               s.CubeSampleMaxY, s.CubeSampleMinZ, s.CubeSampleMaxZ};
      // Marks the plane in red, pixel by pixel. The projection can fall outside the picture, hence
      // the test before each pixel is set.
      for (const auto& [x, y] : IndCutSketchPixels(sketch, range, IndividualCutPlane))
        if (picture.valid(x, y)) picture.setPixel(x, y, qRgb(255, 0, 0));
    }
    painter.setPen(Qt::green);
    painter.setBrush(Qt::green);
    for (const TIndCutPoint& p : IndCutPointsOf(IndCutPoints)) {
      const auto [x, y] = sketch.Project(p.X, p.Y, p.Z);
      // A marker of 7 by 7 pixels centred on the point, reaching 3 pixels to each side. The
      // markers are drawn after the plane so that they are not covered by it.
      painter.drawEllipse(QRect(x - 3, y - 3, 7, 7));
    }
  }
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  // The outline comes last, so the edges of the cube stay visible over the plane and the markers.
  for (const auto& l : IndCutSketchOutline(sketch)) painter.drawLine(l[0], l[1], l[2], l[3]);
  // The painter has to let go of the picture before it is copied into the pixmap, and before a
  // later call paints on the same static image.
  painter.end();
  IndCutImage->setPixmap(QPixmap::fromImage(picture));
}
