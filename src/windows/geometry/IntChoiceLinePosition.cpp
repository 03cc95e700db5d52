// The line map as the 2D window's "profile line (trace header coord.)"
// shows it: where the loaded lines lie, drawn as the paths of their
// receivers, with the options of that view (line parts, every coordinate,
// shot positions, z as second coordinate, single points), other lines of
// the folder beside them, and the points of an xy-data file.
#include "windows/geometry/IntChoiceForm.h"

#include "base/TextRoutines.h"
#include "geometry/LineMap.h"
#include "graphics/PickDrawing.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/cube3d/Cube3DForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace {

QCheckBox* Option(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  row->addWidget(box);
  return box;
}

QToolButton* Speed(QWidget* parent, QBoxLayout* row, const char* name, const char* caption,
                   const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  row->addWidget(b);
  return b;
}

// The slash stays on the result, so a folder's length is also the offset of the bare name:
// "/p/PROC/a.01T" gives "/p/PROC/". A name without a slash gives an empty folder.
std::string FolderOf(const std::string& name) {
  const auto slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The 2D window's lines the view lists: slots 1..ProfileLineCount.
bool IsWindowLine(const std::string& name) {
  // Slot 0 is passed over. The second bound keeps the index inside DataFileNames when the count is
  // larger than the vector.
  for (std::int32_t s = 1;
       s <= LineMap.ProfileLineCount && s < static_cast<std::int32_t>(Header.DataFileNames.size()); ++s)
    if (Header.DataFileNames[static_cast<std::size_t>(s)] == name) return true;
  return false;
}

} // namespace

// The controls are created before the connections at the end, because connect needs the finished
// widgets. Several buttons are checkable and their checked state is itself the option, read later
// by the drawing and list methods; there is no second flag to keep in step.
void TIntChoiceForm::BuildLinePositionControls(QBoxLayout* outer) {
  ProfileLinePanel = new QWidget(this);
  ProfileLinePanel->setObjectName("ProfileLinePanel");
  auto* rows = new QVBoxLayout(ProfileLinePanel);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* panel1 = new QWidget(ProfileLinePanel);
  panel1->setObjectName("ProfileLinePanel1");
  auto* first = new QHBoxLayout(panel1);
  first->setContentsMargins(0, 0, 0, 0);
  SpeedButton4 = Speed(panel1, first, "SpeedButton4", "1:1",
                       "resets the x- and y-scale values (zoomvalues) to 1 and replots the actual map");
  SpeedButton7 = Speed(panel1, first, "SpeedButton7", "copy", "copy file  to clipboard");
  SpeedButton2 = Speed(panel1, first, "SpeedButton2", "zoom", "enable manual zoom");
  ProfileLineDistortionFree = Option(panel1, first, "ProfileLineDistortionFree", "free of distortion");
  ProfileLineUseLineparts = Option(panel1, first, "ProfileLineUseLineparts", "use lineparts");
  ProfileLineShowAllCoordinates =
      Option(panel1, first, "ProfileLineShowAllCoordinates", "show all coordinates");
  ShowShotPositions = Option(panel1, first, "ShowShotPositions", "show shot positions");
  UseZCoordinates = Option(panel1, first, "UseZCoordinates", "z-coord. as sec.coor.");
  ProfileLineViewAsPoints = Option(panel1, first, "ProfileLineViewAsPoints", "view single points");
  first->addStretch();
  rows->addWidget(panel1);

  ProfileLinePanel2 = new QWidget(ProfileLinePanel);
  ProfileLinePanel2->setObjectName("ProfileLinePanel2");
  auto* second = new QHBoxLayout(ProfileLinePanel2);
  second->setContentsMargins(0, 0, 0, 0);
  ShowXYData = Speed(ProfileLinePanel2, second, "ShowXYData", "show xy-data", "show points of an ASCII file");
  ShowXYData->setCheckable(true);
  profileLineShowOtherLines =
      Speed(ProfileLinePanel2, second, "profileLineShowOtherLines", "show other lines", "show other lines");
  profileLineShowOtherLines->setCheckable(true);
  LoadBackgroundBitmap1 =
      Speed(ProfileLinePanel2, second, "LoadBackgroundBitmap1", "Btm", "load a background bitmap");
  LoadBackgroundBitmap1->setCheckable(true);
  ExportToDXF = Speed(ProfileLinePanel2, second, "ExportToDXF", "DXF export", "export the lines as DXF file");
  ExportToDXF->setCheckable(true);
  profileLineResetOtherLines = new QPushButton("reset choice", ProfileLinePanel2);
  profileLineResetOtherLines->setObjectName("profileLineResetOtherLines");
  second->addWidget(profileLineResetOtherLines);
  ShowSecondLinePosition =
      Option(ProfileLinePanel2, second, "ShowSecondLinePosition", "show 2.line position");
  UseLayerShowColors = Option(ProfileLinePanel2, second, "UseLayerShowColors", "use layershow colors");
  ShowActualPicks = Option(ProfileLinePanel2, second, "ShowActualPicks", "show act. picks");
  // This box has no member of its own. ActualizeCurrentPicks finds it through its object name, so
  // a changed name there or here would stop the cube from following the picks.
  QCheckBox* pickShow3DCube = Option(ProfileLinePanel2, second, "PickShow3DCube", "3D-pick-cube");
  ProfileLineShowFilenames = Option(ProfileLinePanel2, second, "ProfileLineShowFilenames", "show filenames");
  Fixed3DContourLines = Option(ProfileLinePanel2, second, "Fixed3DContourLines", "contour lines");
  // Contour lines belong to the fixed-array view; ShowLinePositionsOf decides again about this box
  // on each call.
  Fixed3DContourLines->hide();
  second->addStretch();
  rows->addWidget(ProfileLinePanel2);
  // The panel stays hidden until one of the views that use it (line positions, shot/receiver
  // geometry, pick projection) shows it.
  ProfileLinePanel->hide();
  outer->addWidget(ProfileLinePanel);

  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { CopyToClipboardButtonClick(); });
  // The click just arms the zoom; nothing is redrawn here.
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { ManualZoomArmed = true; });
  // One-way mirror: this box drives DistortionFree, and ResetLineViewControls copies the state in
  // the same direction when a view opens.
  connect(ProfileLineDistortionFree, &QCheckBox::toggled, this,
          [this](bool on) { DistortionFree->setChecked(on); });
  // Line parts are told apart only where every coordinate is drawn.
  connect(ProfileLineUseLineparts, &QCheckBox::toggled, this, [this](bool on) {
    // Switching line parts off leaves the other box as it is, so the map goes on showing every
    // coordinate.
    if (on) ProfileLineShowAllCoordinates->setChecked(true);
    UpdateInteractiveChoice(false);
  });
  for (QCheckBox* box : {ProfileLineShowAllCoordinates, ShowShotPositions, UseZCoordinates,
                         ProfileLineViewAsPoints, ProfileLineShowFilenames, Fixed3DContourLines})
    connect(box, &QCheckBox::toggled, this, [this] { UpdateInteractiveChoice(false); });
  // clicked fires for the user's click but not for setChecked, so the code can release this button
  // without opening the file dialog or redrawing.
  connect(ShowXYData, &QToolButton::clicked, this, [this] { ShowXYDataClick(); });
  connect(LoadBackgroundBitmap1, &QToolButton::clicked, this,
          [this] { LoadBackgroundBitmapClick(LoadBackgroundBitmap1); });
  connect(ExportToDXF, &QToolButton::toggled, this, [this] { ShowDxfOptions(); });
  connect(UseLayerShowColors, &QCheckBox::toggled, this, [this] { RedrawLineMap(); });
  // The marks of the cursor's traces go with a redraw; the next move sets
  // them again with or without the second line's.
  connect(ShowSecondLinePosition, &QCheckBox::toggled, this, [this] { RedrawLineMap(); });
  connect(profileLineShowOtherLines, &QToolButton::clicked, this,
          [this] { profileLineShowOtherLinesClick(); });
  // setChecked(false) sends no clicked signal, so the list has to be reset by a call of its own.
  connect(profileLineResetOtherLines, &QPushButton::clicked, this, [this] {
    profileLineShowOtherLines->setChecked(false);
    profileLineResetOtherLinesClick();
  });
  connect(pickShow3DCube, &QCheckBox::toggled, this, [this, pickShow3DCube](bool on) {
    if (!on) {
      TCube3DForm::CloseIfOpen();
      return;
    }
    // The callback is kept by the cube window and may run after this form and its box are gone.
    // The QPointer is null by then and the callback does nothing.
    const QPointer<QCheckBox> box(pickShow3DCube);
    TCube3DForm::Open(1, this, [box] {
      if (!box) return;
      // Without the blocker, unchecking would run the toggled handler and call CloseIfOpen while
      // the cube is reporting its own end.
      const QSignalBlocker block(box.data());
      box->setChecked(false);
    });
    TCube3DForm::PlotLineMapPicks();
  });
  connect(ShowActualPicks, &QCheckBox::toggled, this, [this](bool on) {
    // ShowPicks takes the same state, so the picks' option agrees with this box. Switching on can
    // draw the picks over the present picture; switching off needs a redraw, since drawn circles
    // cannot be taken out singly.
    ShowPicks->setChecked(on);
    if (on)
      ActualizeCurrentPicks(false, PickDrawing.PickColorPanel, 2);
    else
      RedrawLineMap();
  });
}

// Collects the lines of the 2D window and, while "show other lines" is down, the files last chosen
// in its dialog. Slots with an empty name are left out, so the list can be shorter than
// ProfileLineCount.
void TIntChoiceForm::ShowLinePositions() {
  auto& m = LineMap;
  auto& d = DisplayWindows;
  // Two displayed lines count as one while the second is switched off. The clamp then holds the
  // count to 1..4: 0 becomes 1 and 6 becomes 4, so slot 1 is looked at even when no line is
  // displayed.
  m.ProfileLineCount = d.DisplayedLineCount == 2 && !PlotSettings.ShowSecondLine ? 1 : d.DisplayedLineCount;
  m.ProfileLineCount = std::clamp(m.ProfileLineCount, 1, 4);
  std::vector<std::string> lines;
  for (std::int32_t s = 1; s <= m.ProfileLineCount; ++s)
    if (const std::string& name = Header.DataFileNames[static_cast<std::size_t>(s)]; !name.empty())
      lines.push_back(name);
  // A chosen file that is also a window line would otherwise be listed twice.
  if (profileLineShowOtherLines->isChecked())
    for (const std::string& f : OtherLinesDialogFiles)
      if (!IsWindowLine(f)) lines.push_back(f);
  ShowLinePositionsOf(lines, FolderOf(Header.DataFileNames[1]), false);
}

// Both options are cleared first because their controls are hidden in this view; left on, they
// would stay in force with no way for the user to see or change them.
void TIntChoiceForm::ShowFixedArrayLinePositions(const std::vector<std::string>& lines) {
  profileLineShowOtherLines->setChecked(false);
  ProfileLineShowFilenames->setChecked(false);
  ShowLinePositionsOf(lines, lines.empty() ? std::string() : FolderOf(lines.front()), true);
}

// Common end of both line-position views. The lists in LineMap are filled first, then the options
// are reset, then SyncLists and SpeedButton5Click bring the form and the map up to the new state.
// Called earlier, those two would work on the lines of the view before.
void TIntChoiceForm::ShowLinePositionsOf(const std::vector<std::string>& lines, const std::string& folder,
                                         bool fixedArray) {
  auto& m = LineMap;
  FormActivate();
  m.LineChoiceMode = 3;
  m.LineChoiceMaxLines = 0;
  setWindowTitle("show line(s) position");
  // The cast gives the brace list a single element type, which the range-for needs to deduce it.
  for (QWidget* w : {static_cast<QWidget*>(Panel1), Panel3, Panel5})
    w->hide();
  ProfileLinePanel->show();
  ProfileLinePanel2->show();
  // The button and the file name are cleared together; DrawXYDataPoints needs both, so points of
  // an earlier view do not appear on the new map.
  ShowXYData->setChecked(false);
  XYDataFileName.clear();
  // The viewer's lines are a fixed set: no other lines, no names, but the
  // choice of its contour lines.
  for (QWidget* w : std::initializer_list<QWidget*>{profileLineShowOtherLines, profileLineResetOtherLines,
                                                    ProfileLineShowFilenames})
    w->setVisible(!fixedArray);
  Fixed3DContourLines->setVisible(fixedArray);
  m.InputLines = lines;
  // InputChecked runs parallel to InputLines, so wherever the list changes it is set to the same
  // length with no line checked.
  m.InputChecked.assign(m.InputLines.size(), false);
  m.ChosenLines.clear();
  m.ChosenLineCount = 0;
  m.LineDirectory = folder;
  ResetLineViewControls();
  // The toggled handler also turns on "show all coordinates" and runs UpdateInteractiveChoice at
  // once, which is why the new lines have to be in LineMap by now.
  if (Header.DataType == 3) ProfileLineUseLineparts->setChecked(true);
  SyncLists();
  SpeedButton5Click();
}

// The line views draw the lines by their trace-header coordinates, without
// background or hand scaling.
void TIntChoiceForm::ResetLineViewControls() {
  UseTraceHeaderCoordinates->setChecked(true);
  LoadBackgroundBitmap->setChecked(false);
  LoadBackgroundBitmapGroupBox->hide();
  CoordScalingGroupBox->hide();
  ShowCoordinateScalings->setChecked(false);
  // If manual scaling was on, this fires its toggled handler and so an update of the map. The
  // group box and its button have no such link: the button listens to clicks, so the box is hidden
  // by hand above.
  CoordManualScaling->setChecked(false);
  DistortionFree->setChecked(ProfileLineDistortionFree->isChecked());
}

// Unlike ShowLinePositionsOf, this view stores bare file names, to be read together with
// LineDirectory. The second panel stays hidden, so other lines, xy-data and the further options
// there are not offered.
void TIntChoiceForm::ShowShotReceiverGeometry(std::int32_t mode) {
  auto& m = LineMap;
  FormActivate();
  m.LineChoiceMode = mode;
  m.LineChoiceMaxLines = 0;
  setWindowTitle("show shot/receiver geometry");
  for (QWidget* w : {static_cast<QWidget*>(Panel1), Panel3, Panel5})
    w->hide();
  ProfileLinePanel->show();
  ProfileLinePanel2->hide();
  ShowXYData->setChecked(false);
  XYDataFileName.clear();
  m.ProfileLineCount = std::clamp(m.ProfileLineCount, 1, 4);
  m.LineDirectory = FolderOf(Header.DataFileNames[1]);
  m.InputLines.clear();
  for (std::int32_t s = 1; s <= m.ProfileLineCount; ++s) {
    const std::string& name = Header.DataFileNames[static_cast<std::size_t>(s)];
    // A bare name is meaningful only within LineDirectory, so lines from another folder are left
    // out. With slot 1 at "/p/PROC/a.01T" the folder is "/p/PROC/" and the entry "a.01T"; a line
    // at "/p/RAW/b.01T" is skipped.
    if (name.empty() || !SameTextIgnoringCase(FolderOf(name), m.LineDirectory)) continue;
    m.InputLines.push_back(name.substr(m.LineDirectory.size()));
  }
  m.InputChecked.assign(m.InputLines.size(), false);
  m.ChosenLines.clear();
  m.ChosenLineCount = 0;
  ResetLineViewControls();
  SyncLists();
  SpeedButton5Click();
  // Lowered last, so the list above was built from the full count. From here on IsWindowLine and
  // profileLineResetOtherLinesClick see slot 1 alone.
  if (mode == 7) m.ProfileLineCount = 1;
}

// Reuses the one form held in Windows.IntChoiceForm and creates it on first use. An open view is
// closed first, so the projection starts from a fresh show.
void TIntChoiceForm::OpenPickProjection(std::int32_t mode, std::function<void()> closed) {
  if (!Windows.IntChoiceForm) Windows.IntChoiceForm = new TIntChoiceForm();
  TIntChoiceForm* map = Windows.IntChoiceForm;
  // Cleared before close(), and the new callback is stored only after it. Otherwise ending the
  // earlier view could call back its former owner, or use up the callback meant for this one.
  map->OnPickProjectionClosed = nullptr;
  if (map->isVisible()) map->close();
  map->OnPickProjectionClosed = std::move(closed);
  map->show();
  map->FormShow(mode);
}

// This view has no lines: the lists are emptied and the line count is 0. The map's range therefore
// has to be set from elsewhere, by SetPickProjectionRange, before the replot at the end.
void TIntChoiceForm::ShowPickProjection(std::int32_t mode) {
  auto& m = LineMap;
  FormActivate();
  m.LineChoiceMode = mode;
  m.LineChoiceMaxLines = 0;
  setWindowTitle("show pick xy-projection");
  for (QWidget* w : {static_cast<QWidget*>(Panel1), Panel3, Panel5})
    w->hide();
  ProfileLinePanel->show();
  ProfileLinePanel2->hide();
  UseTraceHeaderCoordinates->setChecked(false);
  ShowPicks->setChecked(true);
  PickInterpolation->setChecked(false);
  m.InputLines.clear();
  m.InputChecked.clear();
  m.ChosenLines.clear();
  m.ChosenLineCount = 0;
  m.MapLineCount = 0;
  m.DistanceDimension = PickSetDistanceDimension(PickSets.ActualPicks.LineGraphHeader);
  SetPickProjectionRange();
  SyncLists();
  SpeedButton5Click();
}

// The button has already changed when clicked arrives, so unchecked here means the user has just
// released it and the added lines are to go.
void TIntChoiceForm::profileLineShowOtherLinesClick() {
  if (!profileLineShowOtherLines->isChecked()) {
    profileLineResetOtherLinesClick();
    return;
  }
  std::vector<std::string> chosen;
  const int result = platform::Dialogs::RunModal("ShowOtherLinesOpenDialog", [&] {
    QFileDialog dialog(this, "open", platform::PathToQString(FolderOf(Header.DataFileNames[1])));
    dialog.setNameFilters(platform::FileDialogNameFilters("data (*.??T)|*.??T"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Both returns are cast to int because a lambda without a stated return type needs the same
    // type from each.
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles())
      chosen.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk) {
    // On cancel the list stays as it was; releasing the button in code does not trigger a reset.
    profileLineShowOtherLines->setChecked(false);
    return;
  }
  // The new choice replaces the former one and is kept beyond this call, as ShowLinePositions
  // reads it again when the view is reopened.
  if (!chosen.empty()) OtherLinesDialogFiles = chosen;
  auto& m = LineMap;
  // Files already listed are not added again: a list of a and b with b and c chosen becomes a, b,
  // c.
  for (const std::string& f : OtherLinesDialogFiles)
    if (!IsWindowLine(f) && std::find(m.InputLines.begin(), m.InputLines.end(), f) == m.InputLines.end())
      m.InputLines.push_back(f);
  m.InputChecked.assign(m.InputLines.size(), false);
  SyncLists();
  UpdateInteractiveChoice(false);
}

// Rebuilds the list from the window's own slots with full names. OtherLinesDialogFiles keeps its
// content; ShowLinePositions ignores it while the button is up.
void TIntChoiceForm::profileLineResetOtherLinesClick() {
  auto& m = LineMap;
  m.LineDirectory = FolderOf(Header.DataFileNames[1]);
  m.InputLines.clear();
  for (std::int32_t s = 1; s <= m.ProfileLineCount; ++s)
    if (const std::string& name = Header.DataFileNames[static_cast<std::size_t>(s)]; !name.empty())
      m.InputLines.push_back(name);
  m.InputChecked.assign(m.InputLines.size(), false);
  SyncLists();
  UpdateInteractiveChoice(false);
}

// Marks the traces under the cursor of the 2D window. The first mark restores the picture without
// marks, which wipes those of the last move; the later ones pass false, or they would erase the
// marks just set. second may be null when there is no second trace.
void TIntChoiceForm::MarkCursorTraces(const TTracePosition& first, const TTracePosition* second) {
  // TColor holds blue in the high byte and red in the low one, so 0xFF0000 is blue.
  constexpr TColor kGreen = 0x008000, kBlue = 0xFF0000;
  const bool z = UseZCoordinates->isChecked();
  const auto mark = [this, z](bool reset, TColor colour, double x, double y, double height) {
    // With z as second coordinate the height takes the place of y: a receiver at x 120, y 40, z -3
    // is marked at (120, -3), matching the map's own axes.
    ActualizeActPosition(reset, colour, x, z ? height : y, 5);
  };
  mark(true, clRed, first.ReceiverX, first.ReceiverY, first.ReceiverZ);
  if (ShowShotPositions->isChecked()) mark(false, kGreen, first.ShotX, first.ShotY, first.ShotZ);
  if (!second || !ShowSecondLinePosition->isChecked()) return;
  mark(false, clBlack, second->ReceiverX, second->ReceiverY, second->ReceiverZ);
  mark(false, kBlue, second->ShotX, second->ShotY, second->ShotZ);
}
