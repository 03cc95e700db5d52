// The compact layout's "load" as a user walks it: the file and its filter in
// the open dialog, the import window converting as it shows, and the
// geometry and processing panel (when it comes) closed with "apply/close".
#pragma once
#include "analysis2d/DataAnalysisState.h"
#include "platform/Dialogs.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/exchange/DataImportForm.h"
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"
#include "windows/shell/WindowRegistry.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>

namespace compacttest {

inline int Ok() { return static_cast<int>(platform::mrOk); }

// atPanel: what the user looks at in the panel before closing it.
inline void Load(TDataAnalysis& w, const std::string& file, int filter,
                 std::function<void(TKorvexw2DLiteGeometry_Processing&)> atPanel = {}) {
  using platform::Dialogs;
  Dialogs::QueueModal("OpenFileDialog1", [file, filter] {
    DataAnalysisState.OpenFileDialog1.Files = {file};
    DataAnalysisState.OpenFileDialog1.FilterIndex = filter;
    return Ok();
  });
  Dialogs::QueueModal("DataImport", [] {
    Windows.DataImport->show();
    Windows.DataImport->close();
    return Ok();
  });
  Dialogs::QueueModal("Korvexw2DLiteGeometry_Processing", [atPanel] {
    TKorvexw2DLiteGeometry_Processing* panel = Windows.Korvexw2DLiteGeometry_Processing;
    panel->show();
    if (atPanel) atPanel(*panel);
    QTest::mouseClick(panel->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    return Ok();
  });
  QTest::mouseClick(w.SpeedButton8, Qt::LeftButton);
}

} // namespace compacttest
