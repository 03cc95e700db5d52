// The pick velocities of the 2D window's pick mode, in a row under the pick
// panel: the velocity typed for new picks, the layer-velocity flag, the check box
// "multioffset veloc.det." that opens panel `PickPanel7` with the
// determination from multi-offset profiles, and "interpolate", which joins
// two clicks into the two-column strip by a straight line of velocities.
#include "analysis2d/BoxLayout.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/MultiOffsetPicking.h"
#include "analysis2d/SlotLoading.h"
#include "analysis2d/TwoColumnData.h"
#include "base/NumberText.h"
#include "datafile/FileNameRoutines.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// Appends the widget to the row and returns the same pointer with its concrete type, so a member
// such as PickVelEdit can be set in the expression that creates it.
template <class T> T* Named(T* w, const char* name, QBoxLayout* row) {
  w->setObjectName(name);
  row->addWidget(w);
  return w;
}

// Widgets line up in the order they are added, so the caption has to go in before its edit to
// stand at its left. The text is only the start value.
QLineEdit* LabelledEdit(QWidget* panel, QBoxLayout* row, const char* name, const char* caption,
                        const char* text) {
  row->addWidget(new QLabel(caption, panel));
  auto* e = Named(new QLineEdit(text, panel), name, row);
  e->setFixedWidth(60);
  return e;
}

QToolButton* Button(QWidget* panel, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = Named(new QToolButton(panel), name, row);
  b->setText(caption);
  return b;
}

// The number of an edit; the standard conversion message and false when
// the text is none.
bool EditNumber(const QLineEdit* edit, float& value) {
  try {
    // The caller's old value is lost even when the text turns out to be no number, so the result
    // has to be checked before the value is used.
    value = 0;
    TextToSingle(QStringToAnsi(edit->text()), value);
    return true;
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return false;
  }
}

} // namespace

// PickPanel must exist before this runs, since the new row is placed relative to it. All widgets
// get their start values before the first connect, so none of these values triggers a handler.
void TDataAnalysis::BuildMultiOffsetCommands() {
  // A row of its own under the pick panel, whose row is full: the pick
  // velocity settings, and the determination's panel beside them.
  auto* PickVelocityPanel = new QWidget(this);
  PickVelocityPanel->setObjectName("PickVelocityPanel");
  PickVelocityPanel->setFixedHeight(40);
  auto* outer = new platform::TWrappingRowLayout(PickVelocityPanel);
  outer->setContentsMargins(2, 0, 2, 0);
  outer->addWidget(new QLabel("velocity:", PickVelocityPanel));
  PickVelEdit = Named(new QLineEdit("0", PickVelocityPanel), "PickVelEdit", outer);
  PickVelEdit->setToolTip("enter a velocity stored with each pick");
  PickVelEdit->setFixedWidth(60);
  PickVelocityLayer = Named(new QCheckBox("layer", PickVelocityPanel), "PickVelocityLayer", outer);
  PickMultiOffset =
      Named(new QCheckBox("multioffset veloc.det.", PickVelocityPanel), "PickMultiOffset", outer);

  PickPanel7 = Named(new QWidget(PickVelocityPanel), "PickPanel7", outer);
  auto* row = new QHBoxLayout(PickPanel7);
  row->setContentsMargins(0, 0, 0, 0);
  PickMultiOffsetFiles = Button(PickPanel7, row, "PickMultiOffsetFiles", "multioffset files");
  MultiOffsetFilesListBox = Named(new QListWidget(PickPanel7), "MultiOffsetFilesListBox", row);
  MultiOffsetFilesListBox->setFixedSize(140, 36);
  // Both limits stay blank until a click on PickMultiOffset fills them with the plot velocity.
  PickMultiOffsetMinVelocity = LabelledEdit(PickPanel7, row, "PickMultiOffsetMinVelocity", "min.vel.", "");
  PickMultiOffsetMaxVelocity = LabelledEdit(PickPanel7, row, "PickMultiOffsetMaxVelocity", "max.vel.", "");
  PickMultiOffsetTShift = LabelledEdit(PickPanel7, row, "PickMultiOffsetTShift", "t-shift:", "0");
  PickMultiOffsetAverage = LabelledEdit(PickPanel7, row, "PickMultiOffsetAverage", "average:", "0");
  PickMultiOffsetAverageMedian =
      Named(new QCheckBox("median", PickPanel7), "PickMultiOffsetAverageMedian", row);
  SemblanceHeterCorr = Named(new QCheckBox("long offs.approx.", PickPanel7), "SemblanceHeterCorr", row);
  SemblanceHeterCorrLabel = new QLabel("heter. (%):", PickPanel7);
  row->addWidget(SemblanceHeterCorrLabel);
  SemblanceHeterCorrFactor = Named(new QSpinBox(PickPanel7), "SemblanceHeterCorrFactor", row);
  SemblanceHeterCorrFactor->setRange(0, 10);
  SemblanceHeterCorrFactor->setValue(2);
  // The long-offset box starts unticked and emits toggled only on a change, so the spin box and
  // its label must be disabled by hand to match it.
  SemblanceHeterCorrFactor->setEnabled(false);
  SemblanceHeterCorrLabel->setEnabled(false);
  PickMultiOffsetStart = Button(PickPanel7, row, "PickMultiOffsetStart", "start");
  InterpolatePickVelocities = Button(PickPanel7, row, "InterpolatePickVelocities", "interpolate");
  // The down state of this button is the mode itself: the press handler of the strip reads it to
  // decide whether a click belongs to the interpolation.
  InterpolatePickVelocities->setCheckable(true);
  outer->addStretch(1);
  // The row and the inner panel start hidden; SyncMultiOffsetPanel decides from then on when each
  // is shown.
  PickPanel7->hide();
  PickVelocityPanel->hide();
  // The row goes directly below the pick panel: with PickPanel at index 3 it is inserted at 4. If
  // the window's layout is not a box layout, the row is left out of it.
  if (auto* box = qobject_cast<QBoxLayout*>(layout()))
    box->insertWidget(box->indexOf(PickPanel) + 1, PickVelocityPanel);

  // textEdited reports only the user's typing, not a setText from code. An empty text or a lone
  // minus is the beginning of a number and is passed over, otherwise typing "-5" would bring up
  // the conversion message after its first character; PickMode.PickVelocity keeps its last value
  // meanwhile.
  connect(PickVelEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    const std::string t = QStringToAnsi(text);
    if (t.empty() || t == "-") return;
    float v = 0;
    if (EditNumber(PickVelEdit, v)) PickMode.PickVelocity = v;
  });
  connect(PickVelocityLayer, &QCheckBox::clicked, this,
          [](bool on) { PickSets.ActualPicks.LineGraphHeader.VelocityCode = on ? 1 : 0; });
  // Seven significant digits hide the noise of widening a float to double: 0.1f becomes
  // 0.10000000149 as a double but is shown as 0.1.
  connect(PickMultiOffset, &QCheckBox::clicked, this, [this] {
    // Opening the panel starts both limits at the plot velocity.
    const QString v = QString::number(static_cast<double>(Settings.PlotVelocity), 'g', 7);
    PickMultiOffsetMinVelocity->setText(v);
    PickMultiOffsetMaxVelocity->setText(v);
    SyncMultiOffsetPanel();
  });
  // The start button takes this flag from MultiOffsetPanel and not from the check box, so the two
  // must be kept equal here.
  connect(PickMultiOffsetAverageMedian, &QCheckBox::toggled, this,
          [](bool on) { MultiOffsetPanel.Median = on; });
  connect(SemblanceHeterCorr, &QCheckBox::toggled, this, [this](bool on) {
    MultiOffsetPanel.LongOffset = on;
    SemblanceHeterCorrFactor->setEnabled(on);
    SemblanceHeterCorrLabel->setEnabled(on);
  });
  // A cancelled dialog leaves the list as it was, while a new choice replaces it completely. The
  // list holds bare file names without their directory.
  connect(PickMultiOffsetFiles, &QToolButton::clicked, this, [this] {
    std::vector<std::string> files;
    if (!RunOpenFileDialog(Settings.ProjectDirectory + "/PROCDATA/", "multi offset data files (*.??T)|*.??T",
                           true, files))
      return;
    MultiOffsetFilesListBox->clear();
    for (const std::string& f : files)
      MultiOffsetFilesListBox->addItem(platform::PathToQString(ExtractFileNameUpper(f)));
  });
  // Collects the panel into one settings record. The tests short-circuit, so the first edit that
  // holds no number shows its message and ends the start, and a second bad edit is not reported in
  // the same click.
  connect(PickMultiOffsetStart, &QToolButton::clicked, this, [this] {
    TMultiOffsetSettings s;
    for (int i = 0; i < MultiOffsetFilesListBox->count(); ++i)
      s.Files.push_back(platform::QStringToPath(MultiOffsetFilesListBox->item(i)->text()));
    if (!EditNumber(PickMultiOffsetMinVelocity, s.MinVelocity) ||
        !EditNumber(PickMultiOffsetMaxVelocity, s.MaxVelocity) ||
        !EditNumber(PickMultiOffsetTShift, s.TShift) || !EditNumber(PickMultiOffsetAverage, s.AverageRange))
      return;
    s.Median = MultiOffsetPanel.Median;
    s.LongOffset = MultiOffsetPanel.LongOffset;
    s.HeterogeneityPercent = SemblanceHeterCorrFactor->value();
    // A run that returns false ends here, before the two-column display is touched.
    if (!RunMultiOffsetDetermination(s)) return;
    add2columdata1->setChecked(false);
    add2columdata1Click(true);
    SpeedButton6Click();
  });
  // Either change of the button forgets a first point left from an unfinished pair, so a new
  // interpolation starts with its first click. Setting the button back up from code emits no
  // clicked signal and does not come back here.
  connect(InterpolatePickVelocities, &QToolButton::clicked, this, [this](bool down) {
    PickVelocityInterpolation.FirstPointSet = false;
    if (down && !PickVelocityInterpolationAllowed()) InterpolatePickVelocities->setChecked(false);
  });
  Add2ColumData->OnMousePress = [this](int x, int y, bool) {
    if (!InterpolatePickVelocities->isChecked()) return;
    // The button stays down as long as the click routine returns false, so the next click on the
    // strip is still taken; true ends the mode and redraws the strip.
    if (!PickVelocityStripClick(x, y, DataAnalysisBox(1).Image->Width(), TwoColumnStripImage().Height()))
      return;
    InterpolatePickVelocities->setChecked(false);
    DrawTwoColumnDataOfPrimary();
  };
}

// Brings the row into line with the pick panel and the check box. It returns at once while the row
// has not been built.
void TDataAnalysis::SyncMultiOffsetPanel() {
  if (!PickPanel7) return;
  QWidget* PickVelocityPanel = PickPanel7->parentWidget();
  // isHidden tells whether the panel itself was hidden, whereas isVisible would also be false
  // while the whole window is not yet on screen.
  PickVelocityPanel->setVisible(!PickPanel->isHidden());
  PickPanel7->setVisible(PickMultiOffset->isChecked());
  // The room reserved for the mode panels covers both rows, for example 64 + 40 = 104 pixels. With
  // the pick panel hidden the height is left alone.
  if (!PickPanel->isHidden()) BoxLayout.ModePanelsHeight = PickPanel->height() + PickVelocityPanel->height();
}
