#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"
#include "platform/Dialogs.h"
void ShowCompactPanelModal() {
  platform::Dialogs::RunModal("Korvexw2DLiteGeometry_Processing", [] { return int(platform::mrOk); });
}
