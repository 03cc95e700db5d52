// The report boxes of the layer-show dialog beyond the cells of each row:
// the statistic summary, the comment lines heading the report (kept in the
// project between runs), the thicknesses of a summary from its average
// depths, the layer-code line and the quality-control option.
#include "windows/interpretation/LayerShowForm.h"

#include "model/Settings.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/TextFile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>

namespace {

QCheckBox* Box(QWidget* parent, QGridLayout* grid, int row, int column, const char* name,
               const char* caption) {
  auto* b = new QCheckBox(caption, parent);
  b->setObjectName(name);
  grid->addWidget(b, row, column);
  return b;
}

std::string ReportCommentFile() { return platform::JoinPath(Settings.ProjectDirectory, "ReportComment.Txt"); }

} // namespace

void TLayerShowForm::BuildReportExtraBoxes(QGridLayout* grid) {
  QWidget* p = ReportGroupBox;
  ReportStatisticSummary = Box(p, grid, 17, 0, "ReportStatisticSummary", "statistic summary");
  ReportComments = Box(p, grid, 17, 1, "ReportComments", "comments");
  SummaryConstructionCalculateThicknesses = Box(p, grid, 18, 0, "SummaryConstructionCalculateThicknesses",
                                                "calculate thicknesses from average depths");
  SummaryConstructionCalculateThicknesses->setEnabled(false);
  ReportLayerCodes = Box(p, grid, 18, 1, "ReportLayerCodes", "layer codes");
  // Kept with the report settings; no layout offers it to the user.
  QualityControl = Box(p, grid, 19, 0, "QualityControl", "quality control");
  QualityControl->setVisible(false);
  ReportComment = new QPlainTextEdit("ReportComment", p);
  ReportComment->setObjectName("ReportComment");
  ReportComment->setVisible(false);
  grid->addWidget(ReportComment, 20, 0, 1, 3);
  connect(ReportComments, &QCheckBox::clicked, this, [this] { ReportCommentsClick(); });
}

void TLayerShowForm::ActivateReportExtraBoxes() {
  ActivateCompactReportLayout();
  ReportCommentsClick();
}

void TLayerShowForm::ReportCommentsClick() {
  const bool on = Offered(ReportComments);
  ReportComment->setVisible(on);
  if (on) LoadReportComment();
}

void TLayerShowForm::LoadReportComment() {
  // A missing or unreadable file leaves the memo as it is.
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(ReportCommentFile(), lines)) return;
  ReportComment->clear();
  for (const std::string& line : lines)
    ReportComment->appendPlainText(platform::AnsiToQString(line));
}

void TLayerShowForm::SaveReportComment() {
  std::vector<std::string> lines;
  for (const QString& line : ReportComment->toPlainText().split('\n'))
    lines.push_back(platform::QStringToAnsi(line));
  platform::WriteTextLines(ReportCommentFile(), lines);
}
