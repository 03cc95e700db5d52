// "view rec. geometry " of the trace-header table: the rows as they stand,
// saved into a copy of the profile in the project folder, drawn by the
// line map as shot/receiver geometry; after a smoothing the unsmoothed
// profile is drawn beside it. The profile itself is not touched.
#include "windows/geometry/TraceHeaderTabellaForm.h"

#include "datafile/ProfileUtilities.h"
#include "geometry/LineMap.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/shell/ControlBinding.h"

#include <QBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

struct TViewCopy {
  const char* Data;
  const char* Parameter;
};
constexpr TViewCopy kTableCopy{"/DUMMYDAT.DAT", "/DUMMYDAT.PAR"};
constexpr TViewCopy kUnsmoothedCopy{"/DUMMYDA1.DAT", "/DUMMYDA1.PAR"};

// A copy of the profile under the project's view name; false when it is
// not whole (the message has been shown).
bool CopyForView(const std::string& profile, const TViewCopy& names, std::string& copy) {
  copy = Settings.ProjectDirectory + names.Data;
  ReadParameterFileOfDataFile(profile);
  return CopyProfileWithHeader(profile, copy, Settings.ProjectDirectory + names.Parameter);
}

} // namespace

void TTraceHeaderTabellaForm::BuildGeometryView() {
  ViewGeometry = MakeNamed<QToolButton>(this, "ViewGeometry");
  ViewGeometry->setText("view rec. geometry ");
  ViewGeometry->setCheckable(true);
  auto* row = static_cast<QBoxLayout*>(findChild<QWidget*>("ControlPanel")->layout());
  row->addWidget(ViewGeometry);
  connect(ViewGeometry, &QToolButton::toggled, this,
          [this](bool down) { Guard([=, this] { ViewGeometryClick(down, false); }); });
}

void TTraceHeaderTabellaForm::ReleaseGeometryView() {
  const QSignalBlocker block(ViewGeometry);
  ViewGeometry->setChecked(false);
}

void TTraceHeaderTabellaForm::CloseGeometryView() {
  TIntChoiceForm* map = Windows.IntChoiceForm;
  if (!map || LineMap.LineChoiceMode != 7) return;
  map->OnGeometryViewClosed = nullptr;
  map->close();
  // The map outlives this window.
  if (map->parentWidget() == this) map->setParent(nullptr, map->windowFlags());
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
  if (!Windows.IntChoiceForm) Windows.IntChoiceForm = new TIntChoiceForm();
  TIntChoiceForm* map = Windows.IntChoiceForm;
  map->OnGeometryViewClosed = [this] { ReleaseGeometryView(); };
  map->show();
  map->ShowShotReceiverGeometry(7);
  map->raise();
  restore();
  if (LineMap.ZeroTraceCoordinatesFound) platform::ShowWarning("0 values for traceheadercoordinates found");
}
