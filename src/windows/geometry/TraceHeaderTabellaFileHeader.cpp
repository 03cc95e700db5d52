// The trace-header table's "fileheader coordinates" group, shown after the
// import of a single shot, borehole or VSP profile: the file header's shot
// and receiver geometry in five boxes, and the receiver intervals of a
// non-equidistant spread in an extra column.
#include "windows/geometry/TraceHeaderTabellaForm.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "platform/FloatText.h"
#include "platform/widgets/FormHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTableWidget>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

QLineEdit* Box(QGroupBox* group, QGridLayout* g, int row, const char* caption, const char* name) {
  g->addWidget(new QLabel(caption, group), row, 0);
  auto* e = MakeNamed<QLineEdit>(group, name);
  g->addWidget(e, row, 1);
  return e;
}

// An edit's value; an empty box (or a lone sign) keeps the old one.
double Value(const QLineEdit* e, double old) {
  // With an old value of 12.5, the text "-" gives 12.5 and "3.5" gives 3.5. A conversion error is
  // left to the caller, which must run under Guard.
  const std::string text = QStringToAnsi(e->text());
  return IsNoNumberText(text) ? old : static_cast<double>(TextToExtended(text));
}

} // namespace

// The group starts hidden and FormShow decides whether it appears. It connects to
// UpdateOnlyShotCoordinates, so the constructor must have created that box before calling this.
void TTraceHeaderTabellaForm::BuildFileHeaderGroup() {
  FileHeaderCoordinates = MakeNamed<QGroupBox>(this, "FileHeaderCoordinates");
  FileHeaderCoordinates->setTitle("fileheader coordinates");
  auto* g = new QGridLayout(FileHeaderCoordinates);
  ShotPosEdit = Box(FileHeaderCoordinates, g, 0, "shot-pos.", "ShotPosEdit");
  ShotOffsEdit = Box(FileHeaderCoordinates, g, 1, "shot-offset", "ShotOffsEdit");
  RecStartEdit = Box(FileHeaderCoordinates, g, 2, "rec.start", "RecStartEdit");
  RecEndEdit = Box(FileHeaderCoordinates, g, 3, "rec.end", "RecEndEdit");
  RecOffsetEdit = Box(FileHeaderCoordinates, g, 4, "rec.offset", "RecOffsetEdit");
  DataTypeLabel = MakeNamed<QLabel>(FileHeaderCoordinates, "DataTypeLabel");
  g->addWidget(DataTypeLabel, 5, 0, 1, 2);
  NonEquidistantSpread = MakeNamed<QCheckBox>(FileHeaderCoordinates, "NonEquidistantSpread");
  NonEquidistantSpread->setText("non equidistant spread");
  g->addWidget(NonEquidistantSpread, 6, 0, 1, 2);
  static_cast<QBoxLayout*>(layout())->insertWidget(1, FileHeaderCoordinates);
  FileHeaderCoordinates->hide();

  // textEdited fires on typing but not on setText. In this group headerEditsLive_ therefore means
  // that the user has changed a box, and ActualizeFromFileheaderClick takes the boxes over on that
  // condition.
  for (QLineEdit* e : {ShotPosEdit, ShotOffsEdit, RecStartEdit, RecEndEdit, RecOffsetEdit})
    connect(e, &QLineEdit::textEdited, this, [this] { headerEditsLive_ = true; });
  connect(NonEquidistantSpread, &QCheckBox::clicked, this, [this] { NonEquidistantSpreadClick(); });
  // The two ways of rebuilding the receivers exclude each other.
  connect(UpdateOnlyShotCoordinates, &QCheckBox::clicked, this, [this](bool on) {
    if (on && NonEquidistantSpread->isChecked()) {
      // setChecked does not emit clicked, so the handler has to be called by hand to remove the
      // interval column. It also enables RecEndEdit again, which is why the loop that disables the
      // receiver boxes comes after it.
      NonEquidistantSpread->setChecked(false);
      NonEquidistantSpreadClick();
    }
    for (QLineEdit* e : {RecStartEdit, RecEndEdit, RecOffsetEdit})
      e->setEnabled(!on);
    TraceHeaderTableState.UpdateOnlyShotCoordinatesSetting = on;
  });
}

// Brings the receiver boxes, the interval column and the window width in line with the check box.
// It reads the state from the box, so callers must set that first.
void TTraceHeaderTabellaForm::NonEquidistantSpreadClick() {
  const bool on = NonEquidistantSpread->isChecked();
  if (on && UpdateOnlyShotCoordinates->isChecked()) {
    UpdateOnlyShotCoordinates->setChecked(false);
    for (QLineEdit* e : {RecStartEdit, RecEndEdit, RecOffsetEdit})
      e->setEnabled(true);
    TraceHeaderTableState.UpdateOnlyShotCoordinatesSetting = false;
  }
  // With a spread the receiver end is not typed in. This must follow the block above, which
  // enables RecEndEdit along with the other receiver boxes.
  RecEndEdit->setEnabled(!on);
  // Profiles of the old formats have no room for the column.
  if (Table.Columns < 11) return;
  // The width is adjusted just when the column count really changed. Going from 11 to 12 columns
  // widens the window by one default section and going back narrows it by the same amount, while a
  // repeated call leaves it alone.
  const int before = Table.Columns;
  SetIntervalColumn(Table, on);
  ShowTable();
  const int width = StringGrid1->horizontalHeader()->defaultSectionSize();
  if (Table.Columns != before) resize(this->width() + (on ? width : -width), height());
}

// Fills the boxes from the header in memory without reading the parameter file.
// ActualizeFromFileheaderClick calls it again when the update has moved the receiver end.
void TTraceHeaderTabellaForm::ShowFileHeaderCoordinates() {
  const TFileHeaderCoordinates c = FileHeaderCoordinatesOfHeader();
  const std::pair<QLineEdit*, double> boxes[] = {{ShotPosEdit, c.ShotPos},
                                                 {ShotOffsEdit, c.ShotOffset},
                                                 {RecStartEdit, c.RecStart},
                                                 {RecEndEdit, c.RecEnd},
                                                 {RecOffsetEdit, c.RecOffset}};
  // The flag leaves as it came, so refilling the boxes neither counts as typing nor hides that the
  // user has typed before.
  const bool live = headerEditsLive_;
  for (const auto& [edit, value] : boxes)
    edit->setText(AnsiToQString(platform::FormatGeneral(value, 7)));
  headerEditsLive_ = live;
  DataTypeLabel->setText(AnsiToQString(FileHeaderDataTypeText(Header.DataType)));
}

// Changes the header in memory; writing it to the file is left to the caller. The old values are
// fetched first because a box without a number falls back to them.
void TTraceHeaderTabellaForm::TakeFileHeaderCoordinates() {
  const TFileHeaderCoordinates old = FileHeaderCoordinatesOfHeader();
  TFileHeaderCoordinates c;
  c.ShotPos = Value(ShotPosEdit, old.ShotPos);
  c.ShotOffset = Value(ShotOffsEdit, old.ShotOffset);
  c.RecStart = Value(RecStartEdit, old.RecStart);
  c.RecEnd = Value(RecEndEdit, old.RecEnd);
  c.RecOffset = Value(RecOffsetEdit, old.RecOffset);
  TakeFileHeaderCoordinatesIntoHeader(c);
}
