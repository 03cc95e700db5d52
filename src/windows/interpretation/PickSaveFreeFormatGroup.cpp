// The free-format group of the pick-save dialog ("ASCII-free format"): the
// column boxes with their places, the separator, the depth and elevation
// options, and "reset", save and load of the layout file. The layout itself
// is interpretation/PickFreeFormat; the controls mirror it.
#include "windows/interpretation/PickSaveForm.h"

#include "interpretation/PickFreeFormat.h"
#include "interpretation/PickReading.h"
#include "interpretation/PickSaveDialog.h"
#include "model/Settings.h"
#include "platform/QtValues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// The parent is given outright because a row layout not yet installed in a widget cannot hand its
// buttons one. An empty hint leaves the button without a tool tip.
QPushButton* Button(QWidget* parent, QHBoxLayout* row, const char* name, const char* caption,
                    const char* hint) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  row->addWidget(b);
  return b;
}

} // namespace

// Creates the widgets only and leaves their values to SyncFreeFormatControls. It has to run before
// ConnectFreeFormatControls and the sync, because both use the pointers set here without testing
// them for null.
void TPickSave::BuildFreeFormatControls(QLayout* column) {
  Ascii_FreeFormat_GroupBox = new QGroupBox("free ASCII format", this);
  Ascii_FreeFormat_GroupBox->setObjectName("Ascii_FreeFormat_GroupBox");
  auto* box = new QVBoxLayout(Ascii_FreeFormat_GroupBox);
  auto* grid = new QGridLayout;
  box->addLayout(grid);
  for (int c = 0; c < kFreeAsciiColumns; ++c) {
    const TFreeAsciiColumnNames& n = kFreeAsciiColumnNames[static_cast<std::size_t>(c)];
    FreeColumnBoxes[c] = new QCheckBox(n.Caption, Ascii_FreeFormat_GroupBox);
    FreeColumnBoxes[c]->setObjectName(n.Box);
    FreeColumnPlaces[c] = new QLabel("place 0", Ascii_FreeFormat_GroupBox);
    FreeColumnPlaces[c]->setObjectName(n.Place);
    // The columns fill downwards in blocks of eight, each block taking two grid columns, one for
    // the boxes and one for the places. Column 10 gives row 2 and grid column 2, with its place
    // label in grid column 3.
    const int row = c % 8, col = (c / 8) * 2;
    grid->addWidget(FreeColumnBoxes[c], row, col);
    grid->addWidget(FreeColumnPlaces[c], row, col + 1);
  }
  UsePickVelocities = new QCheckBox("use pick velocities", Ascii_FreeFormat_GroupBox);
  UsePickVelocities->setObjectName("UsePickVelocities");
  box->addWidget(UsePickVelocities);
  UseTraceHeaderElevations = new QCheckBox("apply ind. pick elevations", Ascii_FreeFormat_GroupBox);
  UseTraceHeaderElevations->setObjectName("UseTraceHeaderElevations");
  box->addWidget(UseTraceHeaderElevations);
  auto* reference = new QHBoxLayout;
  reference->addWidget(new QLabel("overall reference level:", Ascii_FreeFormat_GroupBox));
  ElevationReferenceEdit = new QLineEdit(Ascii_FreeFormat_GroupBox);
  ElevationReferenceEdit->setObjectName("ElevationReferenceEdit");
  reference->addWidget(ElevationReferenceEdit);
  box->addLayout(reference);
  auto* buttons = new QHBoxLayout;
  ResetFreeAsciiFormat = Button(Ascii_FreeFormat_GroupBox, buttons, "ResetFreeAsciiFormat", "reset", "");
  SaveAsciiFreeParameters = Button(Ascii_FreeFormat_GroupBox, buttons, "SaveAsciiFreeParameters", "save",
                                   "save actual free_Ascii settings");
  GetAsciiFreeParameters = Button(Ascii_FreeFormat_GroupBox, buttons, "GetAsciiFreeParameters", "load",
                                  "load free_Ascii settings");
  box->addLayout(buttons);
  column->addWidget(Ascii_FreeFormat_GroupBox);

  SeparatorGroupBox = new QGroupBox("Separator", this);
  SeparatorGroupBox->setObjectName("SeparatorGroupBox");
  auto* separators = new QHBoxLayout(SeparatorGroupBox);
  SeparatorGroup = new QButtonGroup(this);
  SeparatorGroup->setObjectName("SeparatorGroup");
  // The button ids follow the caption order, 0 for Tab, 1 for Blank and 2 for Comma, and the id is
  // what FreeAsciiFormat.Separator stores. Reordering the captions would change the meaning of
  // stored values.
  int id = 0;
  for (const char* caption : {"Tab", "Blank", "Comma"}) {
    auto* b = new QRadioButton(caption, SeparatorGroupBox);
    b->setObjectName(QString("SeparatorGroup%1").arg(id));
    SeparatorGroup->addButton(b, id++);
    separators->addWidget(b);
  }
  column->addWidget(SeparatorGroupBox);
}

// The signals chosen here (clicked, textEdited, idClicked) are not raised by setChecked or
// setText. SyncFreeFormatControls can therefore write to the controls without its values coming
// back as user input, and needs no syncing_ guard.
void TPickSave::ConnectFreeFormatControls() {
  for (int c = 0; c < kFreeAsciiColumns; ++c)
    connect(FreeColumnBoxes[c], &QCheckBox::clicked, this, [this, c] { TraceNumberClick(c); });
  connect(UseTraceHeaderElevations, &QCheckBox::clicked, this, [this] { TraceNumberClick(-1); });
  connect(UsePickVelocities, &QCheckBox::clicked, this,
          [this](bool on) { FreeAsciiFormat.UsePickVelocities = on; });
  // The text is kept as typed and not parsed here, so a half-entered number stays in the state
  // unchanged.
  connect(ElevationReferenceEdit, &QLineEdit::textEdited, this,
          [](const QString& text) { FreeAsciiFormat.ElevationReferenceEdit = QStringToAnsi(text); });
  connect(SeparatorGroup, &QButtonGroup::idClicked, this, [](int id) { FreeAsciiFormat.Separator = id; });
  // The leading :: in the handler is needed because the button member ResetFreeAsciiFormat hides
  // the function of the same name inside the class.
  connect(ResetFreeAsciiFormat, &QPushButton::clicked, this, [this] {
    ::ResetFreeAsciiFormat(FreeAsciiFormat);
    SyncFreeFormatControls();
  });
  // No store step comes first, since the handlers above have already put each edit into
  // FreeAsciiFormat.
  connect(SaveAsciiFreeParameters, &QPushButton::clicked, this,
          [] { SaveFreeAsciiFormat(FreeAsciiFormat, FreeAsciiFormatFile()); });
  connect(GetAsciiFreeParameters, &QPushButton::clicked, this, [this] { GetAsciiFreeParametersClick(); });
  // A free-format file read elsewhere reloads the layout; show it.
  PickReadingHooks.FreeFormatLoaded = [this] { SyncFreeFormatControls(); };
}

// column -1: only "apply ind. pick elevations" changed.
void TPickSave::TraceNumberClick(int column) {
  // Qt has already switched the box when clicked arrives, so isChecked gives the new state. The
  // closing sync rereads all columns, which also shows any place that changed for a column other
  // than the clicked one.
  if (column >= 0) FreeAsciiColumnClick(FreeAsciiFormat, column, FreeColumnBoxes[column]->isChecked());
  FreeAsciiFormat.UseTraceHeaderElevations = UseTraceHeaderElevations->isChecked();
  SyncFreeFormatControls();
}

// Reads the same file that the save button writes. The controls follow only through the sync, as
// loading touches just the state.
void TPickSave::GetAsciiFreeParametersClick() {
  LoadFreeAsciiFormat(FreeAsciiFormat, FreeAsciiFormatFile());
  SyncFreeFormatControls();
}

// Goes one way, from FreeAsciiFormat to the controls, and also decides whether the two groups are
// seen at all, so a change of format has to pass through here.
void TPickSave::SyncFreeFormatControls() {
  const TFreeAsciiFormat& f = FreeAsciiFormat;
  for (int c = 0; c < kFreeAsciiColumns; ++c) {
    FreeColumnBoxes[c]->setChecked(f.Checked[c]);
    // Seven significant digits in the g form drop trailing zeros: a place of 3 reads "place 3",
    // not "place 3.000000". Unchecked columns keep a label, but it is hidden.
    FreeColumnPlaces[c]->setText(QString("place %1").arg(f.Places[c], 0, 'g', 7));
    FreeColumnPlaces[c]->setVisible(f.Checked[c]);
  }
  // A stored separator without a button, such as 3, gives null here and the earlier choice stays
  // marked.
  if (QAbstractButton* b = SeparatorGroup->button(f.Separator)) b->setChecked(true);
  UsePickVelocities->setChecked(f.UsePickVelocities);
  UseTraceHeaderElevations->setChecked(f.UseTraceHeaderElevations);
  // The text is replaced only when it differs, because setText would move the cursor to the end
  // while the user is typing in the field.
  if (QStringToAnsi(ElevationReferenceEdit->text()) != f.ElevationReferenceEdit)
    ElevationReferenceEdit->setText(AnsiToQString(f.ElevationReferenceEdit));
  // The reference level counts only for elevations without the picks' own.
  const bool elevations = f.Checked[kFreeElevations];
  // With the elevations column off, both controls are disabled. With it on, the box is enabled,
  // and the level can be edited only while the box is unchecked.
  UseTraceHeaderElevations->setEnabled(elevations);
  ElevationReferenceEdit->setEnabled(elevations && !f.UseTraceHeaderElevations);
  const bool shown = PickSaveControls.FormatIndex == 1 && !Settings.CrossholeLayout;
  Ascii_FreeFormat_GroupBox->setVisible(shown);
  SeparatorGroupBox->setVisible(shown);
}
