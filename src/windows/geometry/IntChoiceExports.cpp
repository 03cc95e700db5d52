// The line map's exports: "KML-export" and "DXF export" show their option
// boxes; "export" asks for the file and writes the listed lines' trace
// positions (geometry/LineExports).
#include "windows/geometry/IntChoiceForm.h"

#include "geometry/LineExports.h"
#include "geometry/LineMap.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <cstdio>

namespace {

template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The order of the entries matters: index 1 means that the latitude is the y coordinate, both in
// TakeExportOptions and where FormShow sets the index.
QComboBox* LatitudeCombo(QWidget* parent, const char* name) {
  auto* c = Named(new QComboBox(parent), name);
  c->addItems({"x-coord", "y-coord"});
  return c;
}

// Gives 120 texts, north before south in each zone: "utm01n", "utm01s", "utm02n" and so on up to
// "utm60s".
QStringList UtmZoneTexts() {
  QStringList zones;
  for (int z = 1; z <= 60; ++z)
    for (const char* h : {"n", "s"}) {
      char text[16];
      std::snprintf(text, sizeof text, "utm%02d%s", z, h);
      zones << text;
    }
  return zones;
}

// A TColor holds red in its lowest byte while a style sheet wants red first, so the bytes are
// turned round: 0x102030 becomes "#302010". Each part is padded to two digits.
void ShowColour(QToolButton* b, TColor c) {
  b->setStyleSheet(QString("color: #%1%2%3")
                       .arg(c & 0xFF, 2, 16, QChar('0'))
                       .arg((c >> 8) & 0xFF, 2, 16, QChar('0'))
                       .arg((c >> 16) & 0xFF, 2, 16, QChar('0')));
}

} // namespace

// Both option boxes start hidden and are placed in the window by BuildControls, which therefore
// calls this before adding them. Initial values are set before the signals are connected, so they
// trigger no handler.
void TIntChoiceForm::BuildExportControls(QBoxLayout* buttons) {
  ExportToKml = Named(new QToolButton(this), "ExportToKml");
  ExportToKml->setText("KML-export");
  ExportToKml->setCheckable(true);
  ExportToDXF1 = Named(new QToolButton(this), "ExportToDXF1");
  ExportToDXF1->setText("DXF export");
  ExportToDXF1->setCheckable(true);
  buttons->addWidget(ExportToKml);
  buttons->addWidget(ExportToDXF1);

  KMLExportGroupBox = Named(new QGroupBox("KML export", this), "KMLExportGroupBox");
  auto* k = new QHBoxLayout(KMLExportGroupBox);
  k->addWidget(new QLabel("n. trace: ", KMLExportGroupBox));
  KMLNThTraceEdit = Named(new QSpinBox(KMLExportGroupBox), "KMLNThTraceEdit");
  KMLNThTraceEdit->setRange(1, 999);
  k->addWidget(KMLNThTraceEdit);
  KMLColor = Named(new QToolButton(KMLExportGroupBox), "KMLColor");
  KMLColor->setText("color");
  ShowColour(KMLColor, LineExportOptions.KmlColor);
  k->addWidget(KMLColor);
  k->addWidget(new QLabel("latitude", KMLExportGroupBox));
  KMLLatitudeCoordinate = LatitudeCombo(KMLExportGroupBox, "KMLLatitudeCoordinate");
  k->addWidget(KMLLatitudeCoordinate);
  KMLUtmToDegreeConversion =
      Named(new QCheckBox("UtmToDegree", KMLExportGroupBox), "KMLUtmToDegreeConversion");
  k->addWidget(KMLUtmToDegreeConversion);
  KMLUtmToDegreeZoneCombo = Named(new QComboBox(KMLExportGroupBox), "KMLUtmToDegreeZoneCombo");
  KMLUtmToDegreeZoneCombo->setEditable(true);
  KMLUtmToDegreeZoneCombo->addItems(UtmZoneTexts());
  // This text is none of the listed zones; the combo is editable, so it can stand in the edit line
  // as a prompt.
  KMLUtmToDegreeZoneCombo->setCurrentText("zone");
  KMLUtmToDegreeZoneCombo->setEnabled(false);
  k->addWidget(KMLUtmToDegreeZoneCombo);
  KMLExport = Named(new QPushButton("export", KMLExportGroupBox), "KMLExport");
  k->addWidget(KMLExport);
  KMLExportGroupBox->hide();

  DXFGroupBox = Named(new QGroupBox("DXF export", this), "DXFGroupBox");
  auto* d = new QHBoxLayout(DXFGroupBox);
  DXFOutputType = new QButtonGroup(this);
  DXFOutputType->setObjectName("DXFOutputType");
  DXFPoint = Named(new QRadioButton("point", DXFGroupBox), "DXFPoint");
  DXFLine = Named(new QRadioButton("line", DXFGroupBox), "DXFLine");
  DXFOutputType->addButton(DXFPoint, 0);
  DXFOutputType->addButton(DXFLine, 1);
  DXFPoint->setChecked(true);
  d->addWidget(DXFPoint);
  d->addWidget(DXFLine);
  DXFUtmConversion = Named(new QCheckBox("utm conversion", DXFGroupBox), "DXFUtmConversion");
  d->addWidget(DXFUtmConversion);
  d->addWidget(new QLabel("latitude", DXFGroupBox));
  DXFLatitudeCoordinate = LatitudeCombo(DXFGroupBox, "DXFLatitudeCoordinate");
  d->addWidget(DXFLatitudeCoordinate);
  DXFDifferentColors = Named(new QCheckBox("different colors", DXFGroupBox), "DXFDifferentColors");
  d->addWidget(DXFDifferentColors);
  d->addWidget(new QLabel("picksize", DXFGroupBox));
  DXFRadius = Named(new QLineEdit("1", DXFGroupBox), "DXFRadius");
  d->addWidget(DXFRadius);
  DXFExport = Named(new QPushButton("export", DXFGroupBox), "DXFExport");
  d->addWidget(DXFExport);
  DXFGroupBox->hide();

  // toggled also fires on setChecked, so the box disappears when FormShow releases the button and
  // not only on a user's click.
  connect(ExportToKml, &QToolButton::toggled, KMLExportGroupBox, &QWidget::setVisible);
  connect(ExportToDXF1, &QToolButton::toggled, this, [this] { ShowDxfOptions(); });
  connect(KMLUtmToDegreeConversion, &QCheckBox::toggled, KMLUtmToDegreeZoneCombo, &QWidget::setEnabled);
  // Latitude and longitude are told apart only for a conversion to UTM.
  connect(DXFUtmConversion, &QCheckBox::toggled, DXFLatitudeCoordinate, &QWidget::setEnabled);
  DXFLatitudeCoordinate->setEnabled(false);
  connect(KMLColor, &QToolButton::clicked, this, [this] {
    QColor chosen;
    const TColor c = LineExportOptions.KmlColor;
    const int result = platform::Dialogs::RunModal("KMLColorDialog", [&] {
      // An abandoned colour dialog returns an invalid colour, which is reported as a cancel and
      // leaves KmlColor as it was.
      chosen = QColorDialog::getColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), this);
      return chosen.isValid() ? static_cast<int>(platform::mrOk) : static_cast<int>(platform::mrCancel);
    });
    if (result == platform::mrOk && chosen.isValid())
      LineExportOptions.KmlColor =
          static_cast<TColor>(chosen.red() | chosen.green() << 8 | chosen.blue() << 16);
    ShowColour(KMLColor, LineExportOptions.KmlColor);
  });
  // The remaining options take effect at the next export; they are kept as
  // the user sets them.
  connect(DXFOutputType, &QButtonGroup::idClicked, this, [this] { TakeExportOptions(); });
  connect(DXFDifferentColors, &QCheckBox::toggled, this, [this] { TakeExportOptions(); });
  connect(KMLLatitudeCoordinate, &QComboBox::currentIndexChanged, this, [this] { TakeExportOptions(); });
  connect(DXFLatitudeCoordinate, &QComboBox::currentIndexChanged, this, [this] { TakeExportOptions(); });
  connect(KMLUtmToDegreeZoneCombo, &QComboBox::currentTextChanged, this, [this] { TakeExportOptions(); });
  // The trace step, the pick size and the two conversion boxes do not store themselves when
  // changed; their values are read when an export button calls TakeExportOptions.
  connect(KMLExport, &QPushButton::clicked, this, [this] { KMLExportClick(); });
  connect(DXFExport, &QPushButton::clicked, this, [this] { DXFExportClick(); });
}

// Both "DXF export" buttons show the one option box while either is down.
void TIntChoiceForm::ShowDxfOptions() {
  // The second button is tested for null before it is asked for its state.
  DXFGroupBox->setVisible(ExportToDXF1->isChecked() || (ExportToDXF && ExportToDXF->isChecked()));
}

// Reads every option at once, whichever control changed, so LineExportOptions agrees with the
// controls after each call. The pick size is stored as text and is not checked here.
void TIntChoiceForm::TakeExportOptions() {
  auto& o = LineExportOptions;
  o.KmlNthTrace = KMLNThTraceEdit->value();
  o.KmlLatitudeIsY = KMLLatitudeCoordinate->currentIndex() == 1;
  o.KmlUtmToDegree = KMLUtmToDegreeConversion->isChecked();
  o.KmlZone = KMLUtmToDegreeZoneCombo->currentText().toStdString();
  o.DxfLines = DXFLine->isChecked();
  o.DxfUtmConversion = DXFUtmConversion->isChecked();
  o.DxfLatitudeIsY = DXFLatitudeCoordinate->currentIndex() == 1;
  o.DxfDifferentColors = DXFDifferentColors->isChecked();
  o.DxfRadius = DXFRadius->text().toStdString();
}

bool TIntChoiceForm::RunSaveDialog(const std::string& extension) {
  // Cleared first, so that a cancelled dialog cannot leave the name of an earlier export behind
  // and have that file written again.
  SaveDialog1FileName.clear();
  const std::string folder = Settings.ProjectDirectory + "/ASCII/";
  const int result = platform::Dialogs::RunModal("SaveDialog1", [&] {
    QFileDialog dialog(this, "save", platform::PathToQString(folder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added to a name typed without one: "lines" becomes "lines.KML" for the KML
    // export.
    dialog.setDefaultSuffix(platform::AnsiToQString(extension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    SaveDialog1FileName = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  return result == platform::mrOk && !SaveDialog1FileName.empty();
}

// Does nothing unless the trace header coordinates are in use. The options are taken before the
// dialog, because the writer works from LineExportOptions and not from the controls.
void TIntChoiceForm::KMLExportClick() {
  if (!UseTraceHeaderCoordinates->isChecked()) return;
  TakeExportOptions();
  if (!RunSaveDialog("KML")) return;
  WriteKmlForAllChosenLines(SaveDialog1FileName);
}

void TIntChoiceForm::DXFExportClick() {
  if (!UseTraceHeaderCoordinates->isChecked()) {
    platform::ShowInformation("dxf export only available with activated option use traceh.coord.");
    return;
  }
  TakeExportOptions();
  if (!RunSaveDialog("DXF")) return;
  // "show act. picks" of the line-position view writes the 2D window's
  // current picks; otherwise the picks shown from pick files.
  auto& m = LineMap;
  const bool actual = ShowActualPicks->isChecked();
  if (actual && m.LineChoiceMode == 3) {
    // MapPicks is emptied first, so repeated exports do not pile up copies. Picks read from files
    // by ShowPicksClick share this set and are replaced by the current ones.
    ClearPickSet(m.MapPicks, m.MapPickCount);
    m.MapPicks.LineGraphHeader = PickSets.ActualPicks.LineGraphHeader;
    const std::int32_t count = UsablePickCount(PickSets.ActualPicks, PickSets.ActualPickCount);
    // Picks are numbered from 1, so the loop includes count; a count of 0 leaves the set empty.
    for (std::int32_t i = 1; i <= count; ++i)
      AppendPick(m.MapPicks, m.MapPickCount, PickAt(PickSets.ActualPicks, i));
  }
  // Picks go into the file if either box is on. In modes other than 3 they are whatever MapPicks
  // already holds.
  WriteDxfForAllChosenLines(SaveDialog1FileName, ShowPicks->isChecked() || actual);
}
