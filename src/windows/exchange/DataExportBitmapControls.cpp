// The bitmap group of the export dialog: picture size (automatic or given,
// or a scale relation for the height), file type, world file and the name
// on the picture.
#include "windows/exchange/DataExportForm.h"

#include "datafile/FileHeader.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Hands back the widget it was given, so a control can be created, named and stored in its member
// in one expression.
template <class W> W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

QCheckBox* Check(QWidget* parent, const char* caption, const char* name, const char* hint, bool checked) {
  auto* box = Named(new QCheckBox(caption, parent), name);
  box->setToolTip(hint);
  box->setChecked(checked);
  return box;
}

} // namespace

// The group becomes a child of FormatPanel, so that panel must exist first. The constructor calls
// this before its first UpdateFormatControls, which reaches these controls through
// UpdateBitmapControls and would meet unset pointers otherwise.
void TDataExportForm::BuildBitmapControls(QGridLayout* fp, int row) {
  BitmapInput = Named(new QGroupBox("BitmapOutput", FormatPanel), "BitmapInput");
  auto* g = new QGridLayout(BitmapInput);
  XSizeLabel = Named(new QLabel("XSize:", BitmapInput), "XSizeLabel");
  XSizeEdit = Named(new QLineEdit(BitmapInput), "XSizeEdit");
  XSizeEdit->setToolTip("enter the x-size of the bitmap in pixels");
  YSizeLabel = Named(new QLabel("YSize:", BitmapInput), "YSizeLabel");
  YSizeEdit = Named(new QLineEdit(BitmapInput), "YSizeEdit");
  XSizeInCm = Named(new QLabel("size in cm (96 dpi)", BitmapInput), "XSizeInCm");
  AutoSize =
      Check(BitmapInput, "AutoSize", "AutoSize",
            "if activated the x- and y-sizes of the bitmap are automatically determined from the nr. of "
            "scans and samples",
            true);
  ShowFileName = Check(BitmapInput, "show name", "ShowFileName", "show the filename at the top ", false);
  ShowPicksBox = Check(BitmapInput, "ShowPicks", "ShowPicksBox",
                       "if activated you may display picks stored within individual pickfiles", false);
  ScaleRelationship =
      Check(BitmapInput, "scale relationship", "ScaleRelationship",
            "if activated the size for the y-axis is determined form the entered scale value and "
            "the x-axis size",
            false);
  AutoInterpolation =
      Check(BitmapInput, "autointerpolation", "AutoInterpolation",
            "if activated an automatic interpolation is done for the pointmode display", true);
  AutoInterpolation->setEnabled(false);
  TFWFile = Check(BitmapInput, "georeferenced tfw", "TFWFile",
                  "if activated a tfw file is created in addition for georeference", false);
  BitmapFormatGroup = Named(new QGroupBox("bitmap format", BitmapInput), "BitmapFormatGroup");
  auto* formats = new QHBoxLayout(BitmapFormatGroup);
  auto* exclusive = new QButtonGroup(BitmapFormatGroup);
  // The position in this list is the format number that BitmapOptions passes on: bmp 0, jpg 1, tif
  // 2, pcx 3. Reordering the captions changes the number behind each of them.
  const char* names[] = {"bmp", "jpg", "tif", "pcx"};
  for (int i = 0; i < 4; ++i) {
    BitmapFormats[i] = new QRadioButton(names[i], BitmapFormatGroup);
    BitmapFormats[i]->setObjectName(QString("BitmapFormat_") + names[i]);
    exclusive->addButton(BitmapFormats[i], i);
    formats->addWidget(BitmapFormats[i]);
  }
  BitmapFormats[0]->setChecked(true);
  g->addWidget(XSizeLabel, 0, 0);
  g->addWidget(XSizeEdit, 0, 1);
  g->addWidget(YSizeLabel, 1, 0);
  g->addWidget(YSizeEdit, 1, 1);
  g->addWidget(XSizeInCm, 2, 0, 1, 2);
  g->addWidget(AutoSize, 3, 0);
  g->addWidget(ShowFileName, 3, 1);
  g->addWidget(ScaleRelationship, 4, 0);
  g->addWidget(AutoInterpolation, 4, 1);
  g->addWidget(TFWFile, 5, 0);
  g->addWidget(ShowPicksBox, 5, 1);
  g->addWidget(BitmapFormatGroup, 6, 0, 1, 2);
  fp->addWidget(BitmapInput, row, 0, 1, 2);
  // Unlike toggled, clicked is not emitted by setChecked, so UpdateBitmapControls can untick the
  // relation box without starting another update.
  connect(AutoSize, &QCheckBox::clicked, this, [this] { UpdateFormatControls(); });
  connect(ScaleRelationship, &QCheckBox::clicked, this, [this] { UpdateFormatControls(); });
  connect(XSizeEdit, &QLineEdit::textChanged, this, [this] { UpdateBitmapSizeInCm(); });
}

// Writes the stored sizes back into the edits, then sets the group's visibility and enabling for
// the chosen format. creating_ is raised meanwhile because setText emits textChanged, and
// UpdateBitmapSizeInCm must ignore these changes.
void TDataExportForm::UpdateBitmapControls(const std::string& format) {
  creating_ = true;
  XSizeEdit->setText(QString::number(Settings.ExportBitmapXSize));
  YSizeEdit->setText(QString::number(Settings.ExportBitmapYSize));
  creating_ = false;
  YSizeLabel->setText("YSize:");
  BitmapInput->setVisible(format == "BITMAP");
  if (format != "BITMAP") return;
  const bool a = AutoSize->isEnabled(), c = AutoSize->isChecked();
  // A relation scale needs a depth axis or depth data.
  const bool relation = PlotSettings.ShowDepthAxis || !Header.TimeAxisIsTime;
  ScaleRelationship->setEnabled(relation);
  // Unticked before r is read below, so a relation that is no longer possible cannot leave the y
  // edit in scale mode.
  if (!relation) ScaleRelationship->setChecked(false);
  const bool r = ScaleRelationship->isChecked();
  // With automatic size off, both edits are open. With it on, x is locked and y opens only for a
  // relation scale, because the height then still needs the entered scale.
  YSizeLabel->setEnabled(a && (!c || r));
  YSizeEdit->setEnabled(a && (!c || r));
  XSizeLabel->setEnabled(a && !c);
  XSizeEdit->setEnabled(a && !c);
  AutoInterpolation->setEnabled(a && !c);
  // The y edit and Settings.ExportBitmapYSize serve two meanings, a height in pixels or a relation
  // scale. The ScaleRelationship flag in the options tells which one applies.
  if (r) {
    YSizeLabel->setText("scale[relation-1:?]");
    YSizeEdit->setToolTip("enter the relation scale for the y-axis");
  } else {
    YSizeEdit->setToolTip("enter the y-size of the bitmap in pixels");
  }
}

void TDataExportForm::UpdateBitmapSizeInCm() {
  const QString text = XSizeEdit->text();
  if (creating_ || text.isEmpty()) return;
  // A lone minus sign counts as 0, as does text that is no whole number, since toInt returns 0 on
  // failure. An entry of 960 gives 960 / 96 * 2.54 = 25.4 cm.
  const int x = text == "-" ? 0 : text.toInt();
  XSizeInCm->setText("size in cm (96 dpi): " + QString::number(x / 96.0 * 2.54, 'g', 4));
}

// The sizes come from Settings and not from the edits, so TakeDialogValues has to run first for
// typed values to count.
TBitmapExportOptions TDataExportForm::BitmapOptions() const {
  TBitmapExportOptions o;
  o.XSize = Settings.ExportBitmapXSize;
  o.YSize = Settings.ExportBitmapYSize;
  o.AutoSize = AutoSize->isChecked();
  o.ScaleRelationship = ScaleRelationship->isChecked();
  o.AutoInterpolation = AutoInterpolation->isChecked();
  o.ShowFileName = ShowFileName->isChecked();
  o.WorldFile = TFWFile->isChecked();
  for (int i = 0; i < 4; ++i)
    if (BitmapFormats[i]->isChecked()) o.Format = i;
  // Pick files travel only while the box is ticked; otherwise o.PickFiles stays as constructed.
  if (ShowPicksBox->isChecked()) o.PickFiles = ChosenPickFiles;
  return o;
}

// Replaces the previous choice. The list is emptied before the dialog opens, so a cancelled dialog
// cannot leave the picks of an earlier run in place.
void TDataExportForm::ChoosePickFiles() {
  ChosenPickFiles.clear();
  const QString folder = platform::PathToQString(Settings.ProjectDirectory + "/LINEDATA/");
  // Cancelling only means a picture without picks.
  platform::Dialogs::RunModal("OpenFileDialog2", [this, folder] {
    QFileDialog dialog(this, "open", folder);
    dialog.setNameFilters(platform::FileDialogNameFilters("pick data (*.PCK,*.TRV)|*.PCK;*.TRV"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles())
      ChosenPickFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
}
