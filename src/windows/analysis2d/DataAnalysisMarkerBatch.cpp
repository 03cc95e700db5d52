// "batch" of the marker panel: "create" and "move" run over several
// profiles chosen at once, each profile in turn the primary line whose
// markers are made (or loaded and shifted) and written into it without a
// question; the primary line comes back afterwards.
#include "analysis2d/MarkerTable.h"
#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/OwnedModalRun.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/shell/InputQueryForm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

namespace {

constexpr const char* kBatchFilter = "Korvexw data(*.??t)|*.??t";

// The marker text file of a profile: <project>/ASCII/<NAME>.txt.
std::string MarkerFileOf(const std::string& dataFile) {
  std::string name = ExtractFileNameUpper(dataFile);
  RemoveFileExtensionAnyLength(name);
  return ProjectSubdirectory(Settings.ProjectDirectory, "ASCII") + "/" + name + ".txt";
}

// The primary line and its header come back however the batch ends.
class TPrimaryLineKeeper {
public:
  TPrimaryLineKeeper() : primary_(Header.DataFileNames[1]) {}
  ~TPrimaryLineKeeper() {
    Header.DataFileNames[1] = primary_;
    if (!primary_.empty()) LoadFileHeaderOfSlot(1);
    QGuiApplication::restoreOverrideCursor();
  }
  TPrimaryLineKeeper(const TPrimaryLineKeeper&) = delete;
  TPrimaryLineKeeper& operator=(const TPrimaryLineKeeper&) = delete;

private:
  std::string primary_;
};

// Makes file the primary line with its header read.
void BecomePrimary(const std::string& file) {
  Header.DataFileNames[1] = file;
  LoadFileHeaderOfSlot(1);
}

} // namespace

void TDataAnalysis::BuildMarkerBatchCommands() {
  BatchCreateCommentMarkers = new QCheckBox("batch", CommentMarkerPanel);
  BatchCreateCommentMarkers->setObjectName("BatchCreateCommentMarkers");
  auto* rows = static_cast<QBoxLayout*>(CommentMarkerPanel->layout());
  auto* first = static_cast<QBoxLayout*>(rows->itemAt(0)->layout());
  first->insertWidget(first->indexOf(MoveCommentMarkers) + 1, BatchCreateCommentMarkers);
  connect(BatchCreateCommentMarkers, &QCheckBox::toggled, this, [](bool on) { MarkerTable.Batch = on; });
}

bool TDataAnalysis::ChooseMarkerBatchFiles(std::vector<std::string>& files) {
  return RunOpenFileDialog(Settings.ProjectDirectory, kBatchFilter, true, files, 1);
}

void TDataAnalysis::BatchCreateMarkers() {
  const QString kind = CreateCommentMarkersRadioBox->currentText();
  if (kind == "cur. picks" || kind == "filenames") {
    platform::ShowInformation("markers from " + platform::QStringToAnsi(kind) +
                              " are created for the primary line only - please uncheck batch");
    return;
  }
  float increment = 0;
  if (kind == "equidistant") {
    if (!ReadEquidistantMarkerIncrement(platform::QStringToAnsi(CreateCommentMarkersEdit->text()), increment))
      return;
  }
  std::vector<std::string> files;
  if (!ChooseMarkerBatchFiles(files)) return;
  auto type = TMarkerPointFile::XY;
  if (kind == "ASCII XY") {
    auto* query = new TInputQueryForm(this);
    query->CreateMarkerCommentsFileType->show();
    platform::RunOwnedModal(query, [query] { return query->ShowModal(); }, [query, &type] {
      if (RadioItemIndex(query->CreateMarkerCommentsFileTypeBox) == 1) type = TMarkerPointFile::Hypack;
    });
  }
  {
    TPrimaryLineKeeper keep;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    for (const std::string& file : files) {
      BecomePrimary(file);
      ClearMarkerTable();
      bool created = true;
      if (kind == "start/end")
        CreateStartEndMarkers(Header.TraceCount);
      else if (kind == "equidistant")
        created = CreateEquidistantMarkers(file, increment);
      else if (kind == "ASCII XY")
        created = CreateMarkersFromXYFile(MarkerFileOf(file), type, file);
      else
        created = CreateMarkersFromAsciiFile(MarkerFileOf(file));
      // A profile whose markers could not be made keeps the ones it has.
      if (created) WriteMarkersIntoProfile(file);
      Reset1Click(TDataAnalysisSender::Reset1);
    }
  }
  // The rows of the last profile stay in the table unless they are reset.
  const std::string filter = platform::QStringToAnsi(ResetMarkersString->text());
  const std::string question = filter.empty()
                                   ? "you want to reset all comment markers ?"
                                   : "you want to reset all comment markers with text " + filter + "?";
  if (platform::MessageDlg(question, platform::TMsgDlgType::Confirmation, platform::mbYesNo) ==
      platform::mrYes)
    ResetMarkers(filter);
  MarkerTable.CommentMarkersChanged = false;
  ShowMarkerRows();
  Reset1Click(TDataAnalysisSender::Reset1);
}

void TDataAnalysis::BatchMoveMarkers(float increment) {
  std::vector<std::string> files;
  if (!ChooseMarkerBatchFiles(files)) return;
  UpdateAllMarkers->setChecked(true);
  {
    TPrimaryLineKeeper keep;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    for (const std::string& file : files) {
      // Each profile's own markers only: none of the last profile's rows
      // may be written into the next.
      ClearMarkerTable();
      BecomePrimary(file);
      if (!LoadMarkers(file, TMarkerLoad::Comments) || !LoadMarkers(file, TMarkerLoad::Distances)) continue;
      ShiftMarkers(increment);
      WriteMarkersIntoProfile(file);
      Reset1Click(TDataAnalysisSender::Reset1);
    }
  }
  ClearMarkerTable();
  MarkerTable.CommentMarkersChanged = false;
  ShowMarkerRows();
  Reset1Click(TDataAnalysisSender::Reset1);
}
