/*
 * Runs a Qt file dialog in save mode through the dialog facade and hands back the chosen path and
 * format. Both outputs stay untouched unless the result is mrOk.
 */
#include "platform/widgets/ImageSaveDialog.h"

#include "platform/QtValues.h"
#include "platform/Dialogs.h"
#include "platform/ImageFiles.h"
#include "platform/widgets/FormHelpers.h"

#include <QFileDialog>

namespace platform {

int RunImageSaveDialog(QWidget* parent, const std::string& folder, std::string& fileName, int& filterIndex) {
  return Dialogs::RunModal("SaveImageEnDialog1", [&] {
    QFileDialog dialog(parent, "save image", platform::PathToQString(folder));
    const QStringList filters = FileDialogNameFilters(kImageSaveFilter);
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return static_cast<int>(mrCancel);
    fileName = platform::QStringToPath(dialog.selectedFiles().front());
    // indexOf counts from 0, so the first filter gives 1; a name not in the list gives -1 + 1 = 0.
    filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return static_cast<int>(mrOk);
  });
}

} // namespace platform
