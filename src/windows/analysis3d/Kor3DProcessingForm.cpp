/*
 * Builds and runs the modal dialog that chooses how a primary and a secondary 3D volume are
 * processed. ShowModal loads the controls from the globals Volume3DState and
 * Kor3DProcessingOptions, runs the dialog, and on closing converts the edits and writes them back.
 * A click on a mode radio stores the mode at once, raises that volume's changed flag and shows the
 * panel belonging to the mode. Typed numbers only raise flags until the close path reads them. The
 * filter and overlay check boxes live in the widgets alone until StoreReadOptions copies them into
 * Read3DOptions.
 */
#include "windows/analysis3d/Kor3DProcessingForm.h"

#include "analysis3d/View3DState.h"
#include "base/NumberText.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/QtValues.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/WindowRunGuard.h"
#include "volume3d/Kor3DProcessingOptions.h"
#include "volume3d/Read3DData.h"
#include "volume3d/Volume3DState.h"
#include "windows/shell/InputQueryForm.h"

#include <QButtonGroup>
#include <QPointer>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

QCheckBox* Check(QWidget* parent, QBoxLayout* layout, const char* name, const char* caption) {
  auto* c = Named(new QCheckBox(caption, parent), name);
  layout->addWidget(c);
  return c;
}

// Keeps at most the first n bytes; a shorter string comes back whole.
std::string Cut(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

} // namespace

// Each button's id is its position in items, and its object name ends in the same number, such as
// RadioGroup1_0. The first item starts checked, so items must hold at least one caption: with an
// empty list button(0) would be null.
QButtonGroup* AddRadioItems(QWidget* parent, QBoxLayout* layout, const char* name,
                            const std::vector<const char*>& items) {
  auto* group = new QButtonGroup(parent);
  group->setObjectName(name);
  int id = 0;
  for (const char* caption : items) {
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(QString("%1_%2").arg(name).arg(id));
    group->addButton(r, id++);
    layout->addWidget(r);
  }
  group->button(0)->setChecked(true);
  return group;
}

TKor3DProcessingForm::TKor3DProcessingForm(QWidget* parent) : QDialog(parent) {
  setObjectName("Kor3DProcessingForm");
  setWindowTitle("3D-processing");
  setWindowFlag(Qt::Tool);
  auto* column = new QVBoxLayout(this);
  // One group of options per volume; i = 1 primary, 2 secondary.
  for (int i = 1; i <= 2; ++i) {
    const bool primary = i == 1;
    auto* box = Named(new QGroupBox(primary ? "primary 3D-file" : "secondary 3D-file", this),
                      primary ? "GroupBox1" : "GroupBox2");
    auto* inner = new QVBoxLayout(box);
    auto* radios = new QVBoxLayout;
    inner->addLayout(radios);
    // The ids 0 to 3 given here are the values stored as processing modes, so reordering the
    // captions changes what a stored mode means. Item 3 differs by volume: time slices for the
    // primary, overlay for the secondary.
    QButtonGroup* group =
        AddRadioItems(box, radios, primary ? "RadioGroup1" : "RadioGroup2",
               {"no", "absolute values", "envelope", primary ? "envelope timeslices only" : "overlay"});
    auto* values = Named(new QGroupBox(box), primary ? "GroupBox3" : "GroupBox4");
    auto* grid = new QGridLayout(values);
    // The control arrays share their index with Volume3DProcessingValues: 1 to 4 belong to the
    // primary and 5 to 8 to the secondary, with index 0 unused. For the secondary, k = 6 lands in
    // grid row 1.
    const int first = primary ? 1 : 5;
    for (int k = first; k < first + 4; ++k) {
      const int row = k - first;
      FilterLabels[k] = Named(new QLabel(values), QString("Filter%1Label").arg(k).toLatin1().constData());
      FilterEdits[k] = Named(new QLineEdit(values), QString("Filter%1Edit").arg(k).toLatin1().constData());
      auto* spin = Named(new QWidget(values), QString("SpinButton%1").arg(k).toLatin1().constData());
      auto* spinRow = new QHBoxLayout(spin);
      spinRow->setContentsMargins(0, 0, 0, 0);
      SpinUp[k] = Tool(spin, spinRow, QString("SpinButton%1Up").arg(k).toLatin1().constData(), "+");
      SpinDown[k] = Tool(spin, spinRow, QString("SpinButton%1Down").arg(k).toLatin1().constData(), "-");
      grid->addWidget(FilterLabels[k], row, 0);
      grid->addWidget(FilterEdits[k], row, 1);
      grid->addWidget(spin, row, 2);
      // k is captured by value, so every button keeps its own index after the loop has moved on.
      connect(SpinUp[k], &QToolButton::clicked, this, [this, k] { SpinButtonClick(k, true); });
      connect(SpinDown[k], &QToolButton::clicked, this, [this, k] { SpinButtonClick(k, false); });
      // textEdited comes from typing only, so filling the edits with setText raises no changed
      // flag.
      connect(FilterEdits[k], &QLineEdit::textEdited, this, [this] { Filter1EditChange(); });
    }
    QLabel* spinLabel = Named(new QLabel(values), primary ? "Spin1Label" : "Spin5Label");
    auto* cell = Named(new QSpinBox(values), primary ? "SpinEdit1" : "SpinEdit5");
    // Set before any value is loaded, because a spin box clamps setValue to its range and the
    // default one ends at 99.
    cell->setRange(-1000000, 1000000);
    grid->addWidget(spinLabel, 4, 0);
    grid->addWidget(cell, 4, 1);
    // Unlike textEdited, valueChanged also fires when the program calls setValue, which is why
    // ShowProcessingValues blocks the signals of both spin boxes.
    connect(cell, &QSpinBox::valueChanged, this, [this] { Filter1EditChange(); });
    values->hide();
    inner->addWidget(values);
    if (primary) {
      GroupBox1 = box, RadioGroup1 = group, GroupBox3 = values, SpinEdit1 = cell, Spin1Label = spinLabel;
      Panel6 = Named(new QWidget(box), "Panel6");
      auto* p6 = new QVBoxLayout(Panel6);
      SharpenEdges = Check(Panel6, p6, "SharpenEdges", "sharpen edges");
      MedianFilter = Check(Panel6, p6, "MedianFilter", "median filter");
      DilationErosionFilter = Check(Panel6, p6, "DilationErosionFilter", "dilation/erosion filter");
      auto* sizeBox = Named(new QGroupBox(Panel6), "FilterSizeBox");
      auto* sizeRow = new QVBoxLayout(sizeBox);
      FilterSize = AddRadioItems(sizeBox, sizeRow, "FilterSize", {"3*3 disk/li.", "3*3 disk", "3*3 square", "5*5 disk"});
      p6->addWidget(sizeBox);
      auto* strengthBox = Named(new QGroupBox(Panel6), "SharpenEdgesStrengthBox");
      auto* strengthRow = new QHBoxLayout(strengthBox);
      SharpenEdgesStrength = AddRadioItems(strengthBox, strengthRow, "SharpenEdgesStrength", {"soft", "strong"});
      p6->addWidget(strengthBox);
      Panel6->hide();
      inner->addWidget(Panel6);
      Panel1 = Named(new QWidget(box), "Panel1");
      auto* p1 = new QHBoxLayout(Panel1);
      SquareAmplitudes = Check(Panel1, p1, "SquareAmplitudes", "square values");
      SquareAmplitudesUseMean = Check(Panel1, p1, "SquareAmplitudesUseMean", "use mean");
      inner->addWidget(Panel1);
      for (QCheckBox* c : {SharpenEdges, MedianFilter, DilationErosionFilter})
        connect(c, &QCheckBox::clicked, this, [this] { MedianFilterClick(); });
      for (QButtonGroup* g : {FilterSize, SharpenEdgesStrength})
        connect(g, &QButtonGroup::idClicked, this, [this] { MedianFilterClick(); });
      for (QCheckBox* c : {SquareAmplitudes, SquareAmplitudesUseMean})
        connect(c, &QCheckBox::clicked, this, [this] { MedianFilterClick(); });
      connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    } else {
      GroupBox2 = box, RadioGroup2 = group, GroupBox4 = values, SpinEdit5 = cell, Spin5Label = spinLabel;
      Panel2 = Named(new QWidget(box), "Panel2");
      auto* p2 = new QHBoxLayout(Panel2);
      OverlayUseAlwaysMaxValue = Check(Panel2, p2, "OverlayUseAlwaysMaxValue", "always max.value for overlay");
      // The overlay option is read with the primary's options.
      connect(OverlayUseAlwaysMaxValue, &QCheckBox::clicked, this, [this] { MedianFilterClick(); });
      Panel2->hide();
      inner->addWidget(Panel2);
      connect(RadioGroup2, &QButtonGroup::idClicked, this, [this] { RadioGroup2Click(); });
    }
    column->addWidget(box);
  }
  CloseButton = Named(new QPushButton("close", this), "CloseButton");
  column->addWidget(CloseButton);
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
  // FormCreate: the fifth item of both groups.
  for (auto [group, box, name] : {std::tuple{RadioGroup1, GroupBox1, "RadioGroup1"},
                                  std::tuple{RadioGroup2, GroupBox2, "RadioGroup2"}}) {
    auto* r = new QRadioButton("project/reconstruct", box);
    r->setObjectName(QString("%1_4").arg(name));
    // The id must be 4, since the click handlers and FormShow compare with that number to show the
    // reconstruction values. The group's idClicked connection made earlier covers this later
    // button too.
    group->addButton(r, 4);
    // Relies on the radio layout being the first item of the box's layout. Anything inserted ahead
    // of it in the loop above would make this cast wrong.
    static_cast<QVBoxLayout*>(box->layout()->itemAt(0)->layout())->addWidget(r);
  }
  platform::FillBackground(GroupBox1, QColor(0xD7, 0xE4, 0xF2));
  platform::FillBackground(Panel6, QColor(0xB9, 0xD1, 0xEA));
  platform::FillBackground(GroupBox2, QColor(0xC0, 0xDC, 0xC0));
}

int TKor3DProcessingForm::ShowModal() {
  FormShow();
  FormActivate();
  closed_ = false;
  // The 3D window holds this dialog: closed while the dialog runs (by the
  // program; its input is blocked), it stays until the run has ended, so
  // that neither goes under the run. Were the dialog deleted all the same,
  // nothing of it is read afterwards.
  const QPointer<TKor3DProcessingForm> self(this);
  int result = platform::mrCancel;
  {
    // The guard's scope ends before the check of self, so the parent is held only for the run
    // itself.
    const platform::TWindowRunGuard ownerStays(parentWidget());
    result = platform::Dialogs::RunModal("Kor3DProcessingForm", [this] { return exec(); });
  }
  // Checked before any member is touched, because closed_ and the controls are gone if the dialog
  // was deleted during the run.
  if (!self) return platform::mrCancel;
  // A run that ended without the close path (a test's answer) reads the controls here.
  if (!closed_) FormClose();
  return result;
}

// The stored modes are loaded into the radios first, because the visibility of the panels is then
// derived from the checked items. The changed flags are cleared after loading, so on return from
// the dialog they tell only of changes made during this run.
void TKor3DProcessingForm::FormShow() {
  ShowProcessingValues();
  auto& s = Volume3DState;
  s.Volume3DProcessingChanged[1] = s.Volume3DProcessingChanged[2] = false;
  Panel6->setVisible(RadioItemIndex(RadioGroup1) == 3);
  GroupBox3->setVisible(RadioItemIndex(RadioGroup1) == 4);
  GroupBox4->setVisible(RadioItemIndex(RadioGroup2) == 4);
}

void TKor3DProcessingForm::FormActivate() {
  View3D.LastActivatedWindow = 43;
  Panel2->setVisible(RadioItemIndex(RadioGroup2) == 3);
}

// Returns false when an edit does not hold a valid number; the error has then been shown and
// closed_ stays false.
bool TKor3DProcessingForm::FormClose() {
  try {
    ReadProcessingValues();
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return false;
  }
  closed_ = true;
  return true;
}

// QDialog sends accept and reject through done, so Escape and the window's close button store the
// values just as the close button does; cancelling discards nothing. When the values can't be
// read, the base call is skipped and the dialog stays open.
void TKor3DProcessingForm::done(int result) {
  if (!FormClose()) return;
  QDialog::done(result);
}

void TKor3DProcessingForm::CloseButtonClick() { done(platform::mrOk); }

// Besides the numbers, this sets both radio groups back to the stored modes. Callers that run in
// the middle of a user's choice therefore save the checked items first and restore them
// afterwards.
void TKor3DProcessingForm::ShowProcessingValues() {
  const auto& o = Kor3DProcessingOptions;
  for (int k = 1; k <= 8; ++k) {
    const QSignalBlocker quiet(FilterEdits[k]);
    FilterEdits[k]->setText(AnsiToQString(platform::FormatGeneral(o.Volume3DProcessingValues[k], 7)));
  }
  {
    // Without the blockers, setValue would reach Filter1EditChange and mark both volumes as
    // changed merely by loading them. The inner block ends the blocking right after the two calls.
    const QSignalBlocker a(SpinEdit1), b(SpinEdit5);
    SpinEdit1->setValue(o.Volume3DCellParams[1][0]);
    SpinEdit5->setValue(o.Volume3DCellParams[2][0]);
  }
  SetRadioItemIndex(RadioGroup1, Volume3DState.Volume3DProcessingMode[1]);
  SetRadioItemIndex(RadioGroup2, Volume3DState.Volume3DProcessingMode[2]);
}

void TKor3DProcessingForm::ReadProcessingValues() {
  auto& o = Kor3DProcessingOptions;
  // All edits are converted before any value changes: a bad one changes nothing.
  std::array<float, 9> values = o.Volume3DProcessingValues;
  // All eight edits are converted, including those in a hidden group, so bad text there also stops
  // the dialog from closing. The exception leaves this method before the first assignment to the
  // options.
  for (int k = 1; k <= 8; ++k) TextToSingle(QStringToAnsi(FilterEdits[k]->text()), values[k]);
  o.Volume3DProcessingValues = values;
  o.Volume3DCellParams[1][0] = SpinEdit1->value();
  o.Volume3DCellParams[2][0] = SpinEdit5->value();
  // A negative index, meaning no checked item, is stored as mode 0.
  Volume3DState.Volume3DProcessingMode[1] = std::max(0, RadioItemIndex(RadioGroup1));
  Volume3DState.Volume3DProcessingMode[2] = std::max(0, RadioItemIndex(RadioGroup2));
}

// Fills only values that are zero or negative, so positive numbers set earlier survive a switch to
// reconstruction. For volume 2, first is 5: v[5] takes the nominal frequency, v[6] the velocity,
// v[7] 1.5 and v[8] 2.0.
void TKor3DProcessingForm::ReconstructionDefaults(int volume) {
  auto& o = Kor3DProcessingOptions;
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  const int first = volume == 1 ? 1 : 5;
  auto& v = o.Volume3DProcessingValues;
  if (v[first] <= 0) v[first] = Header.NominalFrequency;
  if (v[first + 1] <= 0) v[first + 1] = Settings.PlotVelocity;
  if (v[first + 2] <= 0) v[first + 2] = 1.5f;
  if (v[first + 3] <= 0) v[first + 3] = 2.0f;
  auto& cell = o.Volume3DCellParams[static_cast<std::size_t>(volume)];
  if (cell[0] <= 0) cell[0] = 4;
  // Reset on every call, unlike cell[0], which keeps a positive size.
  cell[1] = 0;
  // The prefix takes 11 characters, which leaves 20 for the dimension; the velocity label below
  // has a prefix of 9 and a limit of 29, so again 20.
  FilterLabels[first]->setText(AnsiToQString(Cut("nom.frequ. " + Header.FrequencyDimension, 31)));
  FilterLabels[first + 1]->setText(AnsiToQString(Cut("velocity " + Settings.VelocityDimension, 29)));
  FilterLabels[first + 2]->setText("threshold fac.1");
  FilterLabels[first + 3]->setText("threshold fac.2");
  (volume == 1 ? Spin1Label : Spin5Label)->setText("cell size");
  // The modes stay as the user clicked them while the values are shown.
  const int m1 = RadioItemIndex(RadioGroup1), m2 = RadioItemIndex(RadioGroup2);
  ShowProcessingValues();
  SetRadioItemIndex(RadioGroup1, m1);
  SetRadioItemIndex(RadioGroup2, m2);
}

void TKor3DProcessingForm::RadioGroup1Click() {
  auto& s = Volume3DState;
  s.Volume3DProcessingChanged[1] = true;
  const int item = RadioItemIndex(RadioGroup1);
  s.Volume3DProcessingMode[1] = item;
  // Envelope slices with a second file always overlay that file.
  if (GroupBox2->isVisibleTo(this) && item == 3 && RadioItemIndex(RadioGroup2) != 3) {
    SetRadioItemIndex(RadioGroup2, 3);
    // Called directly so that mode 2, its changed flag and Panel2 follow the forced selection.
    // That handler does not call back into this one, so there is no loop.
    RadioGroup2Click();
  }
  if (item == 4) {
    GroupBox3->show();
    ReconstructionDefaults(1);
  } else {
    GroupBox3->hide();
  }
  Panel6->setVisible(item == 3);
}

void TKor3DProcessingForm::RadioGroup2Click() {
  auto& s = Volume3DState;
  s.Volume3DProcessingChanged[2] = true;
  // While the primary is on item 3, any choice here snaps back to overlay: a click on "absolute
  // values" (1) becomes 3 before the item is read, and 3 is what gets stored. The changed flag is
  // raised even so.
  if (RadioItemIndex(RadioGroup1) == 3) SetRadioItemIndex(RadioGroup2, 3);
  const int item = RadioItemIndex(RadioGroup2);
  s.Volume3DProcessingMode[2] = item;
  Panel2->setVisible(item == 3);
  if (item == 4) {
    GroupBox4->show();
    ReconstructionDefaults(2);
  } else {
    GroupBox4->hide();
  }
}

// Steps by a factor, not a fixed amount, directly on the stored value: 100 goes up to 120, and a
// step down from there gives 96, not 100. A zero stays zero. Both volumes are marked as changed,
// whichever one the index belongs to.
void TKor3DProcessingForm::SpinButtonClick(int index, bool up) {
  auto& s = Volume3DState;
  s.Volume3DProcessingChanged[1] = s.Volume3DProcessingChanged[2] = true;
  float& value = Kor3DProcessingOptions.Volume3DProcessingValues[static_cast<std::size_t>(index)];
  value = value * (up ? 1.2f : 0.8f);
  const int m1 = RadioItemIndex(RadioGroup1), m2 = RadioItemIndex(RadioGroup2);
  ShowProcessingValues();
  SetRadioItemIndex(RadioGroup1, m1);
  SetRadioItemIndex(RadioGroup2, m2);
}

// Serves the edits and spin boxes of both volumes without being told which one changed, so it
// marks both.
void TKor3DProcessingForm::Filter1EditChange() {
  Volume3DState.Volume3DProcessingChanged[1] = Volume3DState.Volume3DProcessingChanged[2] = true;
}

void TKor3DProcessingForm::MedianFilterClick() { Volume3DState.Volume3DProcessingChanged[1] = true; }

// Reads the widgets directly, so the dialog must still exist when this is called. ShowModal does
// not call it.
void TKor3DProcessingForm::StoreReadOptions() const {
  auto& r = Read3DOptions;
  r.OverlayUseAlwaysMaxValue = OverlayUseAlwaysMaxValue->isChecked();
  r.SquareAmplitudes = SquareAmplitudes->isChecked();
  r.SquareAmplitudesUseMean = SquareAmplitudesUseMean->isChecked();
  // Measured against the dialog, so the answer stays right after the dialog has closed, when plain
  // isVisible would be false. It is true when the primary's item 3 has opened the filter panel.
  r.FilterPanelVisible = Panel6->isVisibleTo(const_cast<TKor3DProcessingForm*>(this));
  r.MedianFilter = MedianFilter->isChecked();
  r.DilationErosionFilter = DilationErosionFilter->isChecked();
  r.SharpenEdges = SharpenEdges->isChecked();
  r.FilterSize = std::max(0, RadioItemIndex(FilterSize));
  r.SharpenEdgesStrength = std::max(0, RadioItemIndex(SharpenEdgesStrength));
}
