// "view rec. geometry " of the trace-header table: the rows as they stand,
// saved into a copy of the profile in the project folder, drawn as
// shot/receiver geometry by the line map or, with "use GPS Map", by the web
// map; after a smoothing the line map draws the unsmoothed profile beside
// it (the web map the smoothed rows only). Selecting a cell marks its row
// in the shown maps. The profile itself is not touched.
#include "windows/geometry/TraceHeaderTabellaForm.h"

#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "geometry/LineMap.h"
#include "geometry/TraceHeaderUpdate.h"
#include "geometry/WebMap.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/shell/ControlBinding.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

struct TViewCopy {
  const char* Data;
  const char* Parameter;
};
constexpr TViewCopy kTableCopy{"/DUMMYDAT.DAT", "/DUMMYDAT.PAR"};
constexpr TViewCopy kUnsmoothedCopy{"/DUMMYDA1.DAT", "/DUMMYDA1.PAR"};

// The row markers in both maps: blue receivers and green shots.
constexpr TColor kReceiverMarkColor = 0xFF0000, kShotMarkColor = 0x008000;

// A copy of the profile under the project's view name; false when it is
// not whole (the message has been shown).
bool CopyForView(const std::string& profile, const TViewCopy& names, std::string& copy) {
  copy = Settings.ProjectDirectory + names.Data;
  ReadParameterFileOfDataFile(profile);
  return CopyProfileWithHeader(profile, copy, Settings.ProjectDirectory + names.Parameter);
}

// A map window shown beside the modal table is its child; it outlives the
// table.
void DetachFrom(QWidget* map, QWidget* table) {
  if (map->parentWidget() == table) map->setParent(nullptr, map->windowFlags());
}

} // namespace

void TTraceHeaderTabellaForm::BuildGeometryView() {
  auto* row = static_cast<QBoxLayout*>(findChild<QWidget*>("ControlPanel")->layout());
  ViewGeometry = MakeNamed<QToolButton>(this, "ViewGeometry");
  ViewGeometry->setText("view rec. geometry ");
  ViewGeometry->setCheckable(true);
  row->addWidget(ViewGeometry);
  ViewGeometryWithinGPSMap = MakeNamed<QCheckBox>(this, "ViewGeometryWithinGPSMap");
  ViewGeometryWithinGPSMap->setText("use GPS Map");
  row->addWidget(ViewGeometryWithinGPSMap);
  connect(ViewGeometry, &QToolButton::toggled, this,
          [this](bool down) { Guard([=, this] { ViewGeometryClick(down, false); }); });
  connect(ViewGeometryWithinGPSMap, &QCheckBox::clicked, this,
          [this] { Guard([this] { ViewGeometryWithinGPSMapClick(); }); });
}

void TTraceHeaderTabellaForm::ReleaseGeometryView() {
  const QSignalBlocker block(ViewGeometry);
  ViewGeometry->setChecked(false);
}

void TTraceHeaderTabellaForm::CloseGeometryView() {
  if (TIntChoiceForm* map = Windows.IntChoiceForm; map && LineMap.LineChoiceMode == 7) {
    map->OnGeometryViewClosed = nullptr;
    map->close();
    DetachFrom(map, this);
  }
  if (TGPSMapForm* map = Windows.GPSMapForm; map && WebMap.WebMapMode == kWebMapModeTraceHeaderTable) {
    map->OnGeometryViewClosed = nullptr;
    map->close();
    DetachFrom(map, this);
  }
}

// The open view moves into the other map.
void TTraceHeaderTabellaForm::ViewGeometryWithinGPSMapClick() {
  if (!ViewGeometry->isChecked()) return;
  CloseGeometryView();
  ViewGeometryClick(true, false);
}

bool TTraceHeaderTabellaForm::ShowGeometryInWebMap() {
  if (!Windows.GPSMapForm) Windows.GPSMapForm = new TGPSMapForm();
  TGPSMapForm* map = Windows.GPSMapForm;
  map->OnGeometryViewClosed = nullptr;
  map->show();
  if (!map->FormShow(kWebMapModeTraceHeaderTable)) {
    ViewGeometryWithinGPSMap->setChecked(false);
    map->close();
    DetachFrom(map, this);
    return false;
  }
  map->OnGeometryViewClosed = [this] { ReleaseGeometryView(); };
  map->raise();
  return true;
}

void TTraceHeaderTabellaForm::ShowGeometryInLineMap() {
  if (!Windows.IntChoiceForm) Windows.IntChoiceForm = new TIntChoiceForm();
  TIntChoiceForm* map = Windows.IntChoiceForm;
  map->OnGeometryViewClosed = [this] { ReleaseGeometryView(); };
  map->show();
  map->ShowShotReceiverGeometry(7);
  map->raise();
}

void TTraceHeaderTabellaForm::ViewGeometryClick(bool down, bool afterSmoothing) {
  if (!down) {
    CloseGeometryView();
    return;
  }
  const std::string profile = Header.DataFileNames[1];
  const std::string second = Header.DataFileNames[2];
  const auto restore = [&] {
    Header.DataFileNames[1] = profile;
    Header.DataFileNames[2] = second;
    ReadParameterFileOfDataFile(profile);
  };
  std::string copy, unsmoothed;
  if (!CopyForView(profile, kTableCopy, copy) || !SaveTraceHeaderTable(copy, Table) ||
      (afterSmoothing && !CopyForView(profile, kUnsmoothedCopy, unsmoothed))) {
    restore();
    ReleaseGeometryView();
    return;
  }
  Header.DataFileNames[1] = copy;
  LineMap.ProfileLineCount = 1;
  if (afterSmoothing) {
    Header.DataFileNames[2] = unsmoothed;
    LineMap.ProfileLineCount = 2;
  }
  bool zeros = false;
  if (ViewGeometryWithinGPSMap->isChecked()) {
    // Without the key nothing is shown: the button does not stay down.
    if (ShowGeometryInWebMap())
      zeros = WebMap.ZeroTraceCoordinatesFound;
    else
      ReleaseGeometryView();
  } else {
    ShowGeometryInLineMap();
    zeros = LineMap.ZeroTraceCoordinatesFound;
  }
  restore();
  if (zeros) platform::ShowWarning("0 values for traceheadercoordinates found");
}

void TTraceHeaderTabellaForm::ShowRowInMaps(int row) {
  // The blank filler rows of a short profile hold no trace.
  if (row < 1 || row >= Table.RowCount() || row > Header.TraceCount) return;
  TGPSMapForm* web = Windows.GPSMapForm;
  if (!web || !ViewGeometryWithinGPSMap->isChecked() || !ViewGeometry->isChecked() ||
      WebMap.WebMapMode != kWebMapModeTraceHeaderTable)
    web = nullptr;
  TIntChoiceForm* line = Windows.IntChoiceForm;
  if (line && !line->isVisible()) line = nullptr;
  if (!web && !line) return;
  TTraceHeaderRecord h{};
  ReadTraceHeaderFromRow(Table, row, h);
  if (web) {
    // As the user would tick it: the map follows the rows.
    if (!web->ShowLinePosition->isChecked()) web->ShowLinePosition->click();
    web->ActualizeActPosition(true, kReceiverMarkColor, 1, 5, h.ReceiverY, h.ReceiverX);
    if (web->ShowShotPositions->isChecked())
      web->ActualizeActPosition(false, kShotMarkColor, 2, 5, h.ShotY, h.ShotX);
  }
  if (line) {
    const bool z = line->UseZCoordinates->isChecked();
    line->ActualizeActPosition(true, kReceiverMarkColor, h.ReceiverX, z ? h.ReceiverZ : h.ReceiverY, 3);
    if (line->ShowShotPositions->isChecked())
      line->ActualizeActPosition(false, kShotMarkColor, h.ShotX, z ? h.ShotZ : h.ShotY, 5);
  }
}
