// The trace-header table in the crosshole layout: the time axis, nominal
// frequency and trace increment of the profile in edits that write the
// parameter file as they change, and the borehole deviations applied from
// two trajectory files.
#include "windows/geometry/TraceHeaderTabellaForm.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "geometry/BoreholeGeometry.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/cube3d/Cube3DForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

// The caption goes into column 0 and the edit into column 1, so column 2 stays free for a button
// such as "get" beside the nominal frequency.
QLineEdit* Field(QGroupBox* group, QGridLayout* g, int row, const char* caption, const char* name) {
  g->addWidget(new QLabel(caption, group), row, 0);
  auto* e = MakeNamed<QLineEdit>(group, name);
  g->addWidget(e, row, 1);
  return e;
}

// Seven significant digits are about what a single-precision value holds, so 0.1 stored as a float
// shows as 0.1 and not as 0.100000001490116.
std::string Seven(double v) { return platform::FormatGeneral(v, 7); }

// The profile's own parameter file.
void WriteOwnParameterFile() {
  // The output name in the global header picks the target, so it must be set before the write; it
  // stays set afterwards.
  Header.OutputParameterFileName = Header.FourthParameterFileName;
  WriteFileHeaderRecord(false);
}

} // namespace

// Builds the group once, hidden, together with its signal handlers; ShowCrossholeGroup fills and
// shows it. Text arriving in the edits or the unit box is ignored as long as headerEditsLive_ is
// false.
void TTraceHeaderTabellaForm::BuildCrossholeGroup() {
  CrossholeGroup = MakeNamed<QGroupBox>(this, "CrossholeGroup");
  auto* g = new QGridLayout(CrossholeGroup);
  NominalFrequencyEdit = Field(CrossholeGroup, g, 0, "nom.frequency: ", "NominalFrequencyEdit");
  GetNominalFrequency = MakeNamed<QPushButton>(CrossholeGroup, "GetNominalFrequency");
  GetNominalFrequency->setText("get");
  g->addWidget(GetNominalFrequency, 0, 2);
  TimeDimBox = MakeNamed<QComboBox>(CrossholeGroup, "TimeDimBox");
  TimeDimBox->setEditable(true);
  TimeDimBox->addItems({"ns", QString::fromUtf8("\xC2\xB5s"), "ms"});
  g->addWidget(TimeDimBox, 1, 1);
  StartTimeEdit = Field(CrossholeGroup, g, 2, "start time:", "StartTimeEdit");
  TimeIncrementEdit = Field(CrossholeGroup, g, 3, "time increment: ", "TimeIncrementEdit");
  TraceIncEdit = Field(CrossholeGroup, g, 4, "trace increment:", "TraceIncEdit");
  TraceCountLabel = MakeNamed<QLabel>(CrossholeGroup, "TraceCountLabel");
  SampleCountLabel = MakeNamed<QLabel>(CrossholeGroup, "SampleCountLabel");
  g->addWidget(TraceCountLabel, 5, 0, 1, 2);
  g->addWidget(SampleCountLabel, 6, 0, 1, 2);
  Crosshole_ApplyBoreholeDeviations =
      MakeNamed<QPushButton>(CrossholeGroup, "Crosshole_ApplyBoreholeDeviations");
  Crosshole_ApplyBoreholeDeviations->setText("apply borehole deviations");
  g->addWidget(Crosshole_ApplyBoreholeDeviations, 7, 0, 1, 3);
  auto* borehole3DView = MakeNamed<QPushButton>(CrossholeGroup, "Borehole_3DView");
  borehole3DView->setText("3D-view of boreholes");
  borehole3DView->setCheckable(true);
  g->addWidget(borehole3DView, 8, 0, 1, 3);
  platform::FillBackground(CrossholeGroup, QColor(0xbf, 0xcd, 0xdb));
  // insertWidget belongs to QBoxLayout, and the cast holds because the constructor installs a
  // QVBoxLayout. Index 1 puts the group directly below the grid and moves groups inserted there
  // earlier further down.
  static_cast<QBoxLayout*>(layout())->insertWidget(1, CrossholeGroup);
  CrossholeGroup->hide();

  // Each edit stores its value and writes the parameter file while the
  // boxes hold the user's values.
  const auto live = [this](QLineEdit* e, const std::function<void(double)>& store) {
    // textChanged also fires on setText, so filling the boxes from the program would store and
    // write too if headerEditsLive_ did not block it.
    connect(e, &QLineEdit::textChanged, this, [this, e, store] {
      Guard([this, e, store] {
        const std::string text = QStringToAnsi(e->text());
        // An empty box or a lone "-" is a number still being typed: the header and the file keep
        // the last value. A conversion error from other text ends in Guard before anything is
        // stored.
        if (!headerEditsLive_ || IsNoNumberText(text)) return;
        store(static_cast<double>(TextToExtended(text)));
        WriteOwnParameterFile();
      });
    });
  };
  live(StartTimeEdit, [](double v) { Header.StartTime = v; });
  live(NominalFrequencyEdit, [](double v) { Header.NominalFrequency = static_cast<float>(v); });
  live(TimeIncrementEdit, [](double v) { Header.TimeIncrement = static_cast<float>(v); });
  live(TraceIncEdit, [](double v) { Header.TraceIncrement = static_cast<float>(v); });
  connect(TimeDimBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (!headerEditsLive_) return;
    // The box is editable, so free text can arrive here; at most 20 bytes of its ANSI form are
    // kept.
    Header.TimeDimension = QStringToAnsi(text).substr(0, 20);
    WriteOwnParameterFile();
  });
  connect(GetNominalFrequency, &QPushButton::clicked, this, [this] {
    float frequency = 0, maxAmplitude = 0, meanAmplitude = 0;
    std::int32_t samplesPerPeriod = 0;
    EstimateFileDominantFrequency(Header.DataFileNames[1], frequency, maxAmplitude, meanAmplitude,
                                  samplesPerPeriod);
    // setText would run the edit's live handler, which would store the value again, rounded to
    // seven digits, and write the file an extra time. With the flag off the header keeps the
    // unrounded estimate and the file is written once, below.
    const bool wasLive = headerEditsLive_;
    headerEditsLive_ = false;
    Header.NominalFrequency = frequency;
    NominalFrequencyEdit->setText(AnsiToQString(Seven(frequency)));
    headerEditsLive_ = wasLive;
    WriteOwnParameterFile();
  });
  connect(Crosshole_ApplyBoreholeDeviations, &QPushButton::clicked, this,
          [this] { Guard([this] { ApplyBoreholeDeviationsClick(); }); });
  // The cube window belongs to this window while it runs modally, so that
  // it takes input; it goes with it.
  connect(borehole3DView, &QPushButton::clicked, this, [this, borehole3DView](bool down) {
    // The clicked signal of a checkable button carries its new state, so down is true when the
    // button has just been pressed in.
    TCube3DForm::BoreholeViewToggled(borehole3DView, down, this);
  });
}

// The flag goes off before the first box is filled and on after the last. Otherwise filling the
// unit box would already write the parameter file, and each edit would store its rounded text back
// into the header.
void TTraceHeaderTabellaForm::ShowCrossholeGroup() {
  headerEditsLive_ = false;
  CrossholeGroup->show();
  for (QWidget* w : std::initializer_list<QWidget*>{
           TopographyGroup, ProjectOnXCoord, UpdateDistancies, CalculateDistanciesUseZCoordinate,
           ActualizeFromFileheader, ActualizeFileHeader, UpdateOnlyShotCoordinates, ViewGeometry})
    w->hide();
  // On an editable box setCurrentText also accepts a unit that is not in the list.
  TimeDimBox->setCurrentText(AnsiToQString(Header.TimeDimension));
  StartTimeEdit->setText(AnsiToQString(Seven(Header.StartTime)));
  NominalFrequencyEdit->setText(AnsiToQString(Seven(Header.NominalFrequency)));
  TimeIncrementEdit->setText(AnsiToQString(Seven(Header.TimeIncrement)));
  TraceIncEdit->setText(AnsiToQString(Seven(Header.TraceIncrement)));
  TraceCountLabel->setText(AnsiToQString("trace number: " + std::to_string(Header.TraceCount)));
  SampleCountLabel->setText(AnsiToQString("sample number: " + std::to_string(Header.SamplesPerTrace)));
  headerEditsLive_ = true;
}

void TTraceHeaderTabellaForm::ApplyBoreholeDeviationsClick() {
  const std::string file = Header.DataFileNames[1];
  // The deviations are applied to the file and the table is then reloaded from it, so edits that
  // exist only in Table would be lost. OK saves them first; Cancel goes on without saving.
  if (TraceHeaderTableState.TraceHeaderTableChanged) {
    if (platform::MessageDlg("changes have not been saved yet - do you wish to save the changes? - otherwise "
                             "these will be lost",
                             platform::TMsgDlgType::Confirmation, platform::mbOKCancel) == platform::mrOk)
      SaveTraceHeaderTable(file, Table);
    TraceHeaderTableState.TraceHeaderTableChanged = false;
  }
  if (!ChooseFile("OpenDialog1", false, "borehole deviation files (*.*)|*.*", Settings.ProjectDirectory))
    return;
  // Copied because the next ChooseFile clears ChosenFiles; from then on front() is the second
  // trajectory file.
  const std::string source = ChosenFiles.front();
  if (!ChooseFile("OpenDialog1", false, "borehole deviation files (*.*)|*.*",
                  platform::ExtractFileDir(source))) {
    platform::ShowError("2 borehole deviation files must be loaded");
    return;
  }
  ReadParameterFileOfDataFile(file);
  bool failed = false;
  ApplyBoreholeDeviations(failed, file, source, ChosenFiles.front());
  // Table still holds the coordinates from before the deviations; reading the file again brings in
  // the new ones.
  LoadTraceHeaderTable(file, Table);
  ShowTable();
  TraceHeaderTableState.TraceHeaderTableChanged = false;
}
