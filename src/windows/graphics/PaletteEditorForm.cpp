/*
 * Edits the table of colour palettes: a list with colour strips for choosing, reordering and
 * marking, a column image for changing single colours, and buttons that work on the table and its
 * files. After a move, a removal or a load the list is rebuilt from the global Palettes table and
 * PalettesModified is set, which makes closing ask about saving. List items count from 0 and table
 * slots from 1, so SelectedPaletteItem is the slot minus one. syncing_ is raised while code fills
 * the name edit, so that showing a name does not rename a palette.
 */
#include "windows/graphics/PaletteEditorForm.h"

#include "graphics/Palettes.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/shell/InputQueryForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The key numbers that eventFilter hands to ColorPalettesCheckListKeyDown in place of Qt's own
// values.
constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;
// Pixels from the left edge of the item's drawing area: number and name have the first 100, the
// strip the next 150. The width hints of the list are computed from the same two values, so a
// change here carries over.
constexpr int kStripLeft = 100;
constexpr int kStripWidth = 150;
constexpr int kColorsImageWidth = 120;
constexpr int kColorsImageHeight = 390;

using platform::AnsiToQString;
using platform::FromQColor;
using platform::QStringToAnsi;
using platform::ToQColor;

// A count out of range is cut to 0 or kMaxColorPalettes, so loops and tests built on it stay
// within the slots of the table.
int PaletteCountInUse() { return std::clamp(Palettes.PaletteCount, 0, kMaxColorPalettes); }

// Takes a slot counted from 1. Any slot outside the table gives an empty name, so callers may pass
// ColorPaletteIndex without testing it.
std::string PaletteName(int slot) {
  if (slot < 1 || slot > kMaxColorPalettes) return "";
  return Palettes.ColorPalettes[static_cast<std::size_t>(slot)].Name;
}

// Packs one step as 0x00BBGGRR: red 255, green 128 and blue 0 give 0x000080FF. The masks keep a
// component above 255 from spilling into its neighbour.
TColor RampColor(const TPaletteRecord& p, int i) {
  const auto at = static_cast<std::size_t>(i);
  return static_cast<TColor>(p.Red[at] & 0xFF) | static_cast<TColor>(p.Green[at] & 0xFF) << 8 |
         static_cast<TColor>(p.Blue[at] & 0xFF) << 16;
}

// "palettes(*.fil)|*.fil" as a Qt name filter; palette files come from
// case-blind systems, so the upper-case spelling is listed too.
QString QtFilter(const std::string& filter) {
  // The example above becomes "palettes(*.fil) (*.fil *.FIL)". Without a bar, the whole text is
  // the title and the pattern is "*".
  const std::size_t bar = filter.find('|');
  const std::string title = filter.substr(0, bar);
  std::string pattern = bar == std::string::npos ? "*" : filter.substr(bar + 1);
  std::string upper = pattern;
  // The unsigned char parameter matters: toupper is undefined for the negative values that bytes
  // above 127 have where char is signed.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return AnsiToQString(title + " (" + pattern + " " + upper + ")");
}

bool ShowQtColorDialog(QWidget* parent, TColor& color, TCustomColors& custom) {
  QColorDialog dialog(ToQColor(color), parent);
  dialog.setOptions(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Both parameters are written only after OK, so a cancelled dialog changes neither. Qt keeps the
  // custom colours in one set for the whole application, hence the static calls; the loop ends at
  // the smaller of the two counts.
  color = FromQColor(dialog.selectedColor());
  for (int i = 0; i < kCustomColorCount && i < QColorDialog::customCount(); ++i)
    custom[static_cast<std::size_t>(i)] = FromQColor(QColorDialog::customColor(i));
  return true;
}

bool ShowQtFileDialog(QWidget* parent, TPaletteFileDialog& d) {
  QFileDialog dialog(parent, QString(), platform::PathToQString(d.InitialDir), QtFilter(d.Filter));
  dialog.setAcceptMode(d.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving must accept a name that does not exist yet, opening must not.
  dialog.setFileMode(d.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(AnsiToQString(d.DefaultExt));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  d.FileName = platform::QStringToPath(dialog.selectedFiles().front());
  return true;
}

// Draws the list items: the check box as the list draws it, the rest by
// DrawPaletteListItem.
class TPaletteListDelegate : public QStyledItemDelegate {
public:
  TPaletteListDelegate(TColorPalettesEditForm* form) : QStyledItemDelegate(form), form_(form) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.text.clear();
    // The selected palette is marked by the frame that DrawPaletteListItem draws, so Qt's own
    // highlight is taken out.
    opt.state &= ~QStyle::State_Selected;
    painter->fillRect(option.rect, ToQColor(kPaletteListBackground));
    QStyledItemDelegate::paint(painter, opt, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : nullptr;
    // The 20 pixels serve only when there is no widget to give a style; otherwise the drawing
    // begins 4 pixels right of the check box.
    int left = option.rect.left() + 20;
    if (style) left = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget).right() + 4;
    // QRect::right() is the last pixel inside, hence the + 1: a row from 0 to 279 with left at 20
    // leaves 260 pixels.
    const int width = option.rect.right() + 1 - left, height = option.rect.height();
    if (width <= 0 || height <= 0) return;
    // DrawPaletteListItem needs a TCanvas, so the item is drawn into an image first and then
    // copied over whatever the base class painted right of the check box.
    QImage image(width, height, QImage::Format_RGB32);
    TCanvas canvas(image);
    DrawPaletteListItem(canvas, {0, 0, width, height}, index.row(), kPaletteListItemHeight,
                        form_->SelectedPaletteItem);
    painter->drawImage(left, option.rect.top(), image);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // At least 100 + 150 + 30 = 280 wide, so that the strip fits beside the check box.
    return {std::max(size.width(), kStripLeft + kStripWidth + 30), kPaletteListItemHeight};
  }

private:
  TColorPalettesEditForm* form_;
};

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr) {
  auto* b = new QPushButton(AnsiToQString(caption), parent);
  b->setObjectName(name);
  if (hint) b->setToolTip(AnsiToQString(hint));
  return b;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QRadioButton(AnsiToQString(caption), parent);
  b->setObjectName(name);
  return b;
}

// Any answer but OK counts as a refusal.
bool Confirmed(const char* question) {
  return platform::MessageDlg(question, platform::TMsgDlgType::Confirmation, platform::mbOKCancel) ==
         platform::mrOk;
}

// The hooks are optional, and calling an empty std::function would throw.
void Notify(const std::function<void()>& hook) {
  if (hook) hook();
}

} // namespace

// --- image control ---

TPaletteImageWidget::TPaletteImageWidget(int width, int height, QWidget* parent) : QWidget(parent) {
  image_.SetBounds(width, height);
  // Drawing code needs to know only the TImage: its repaint call schedules one of the control.
  image_.OnRepaint = [this] { update(); };
  setFixedSize(width, height);
}

void TPaletteImageWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_.Picture().Picture());
}

void TPaletteImageWidget::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown)
    OnMouseDown(event->position().toPoint().x(), event->position().toPoint().y(),
                event->button() == Qt::LeftButton);
}

// A move is not caused by a button, so the held buttons are tested here, while a press asks which
// button caused it.
void TPaletteImageWidget::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove)
    OnMouseMove(event->position().toPoint().x(), event->position().toPoint().y(),
                (event->buttons() & Qt::LeftButton) != 0);
}

// --- free routines ---

void InstallPaletteDialogs(QWidget* parent) {
  // A QPointer turns null when its widget is destroyed. The hooks are global and can outlive the
  // parent; they then open their dialogs without one instead of using a dangling pointer.
  QPointer<QWidget> owner(parent);
  auto& hooks = PaletteColourEditingHooks;
  // A hook that is already set is kept, so the first installation stays in force.
  if (!hooks.ShowColorDialog)
    hooks.ShowColorDialog = [owner](TColor& color, TCustomColors& custom) {
      return ShowQtColorDialog(owner, color, custom);
    };
  if (!hooks.ShowFileDialog)
    hooks.ShowFileDialog = [owner](TPaletteFileDialog& d) { return ShowQtFileDialog(owner, d); };
}

void ShowColorPalettesEditForm(QWidget* owner) {
  // The constructor stores the form here too, so an editor made elsewhere is found and reused.
  if (!PaletteEditor.ColorPalettesEditForm)
    PaletteEditor.ColorPalettesEditForm = new TColorPalettesEditForm(owner);
  TColorPalettesEditForm* form = PaletteEditor.ColorPalettesEditForm;
  // An editor already open keeps its unsaved changes and its flag.
  if (!form->isVisible()) form->show();
  form->raise();
  form->activateWindow();
}

void DrawPaletteListItem(TCanvas& canvas, const TRect& R, int n, int itemHeight, int selectedItem) {
  canvas.Brush = {kPaletteListBackground, TBrushStyle::Solid};
  canvas.FillRect(R);
  // The strip takes three quarters of the item height and starts a quarter of its own height down:
  // an item of 24 gives a strip of 18 that starts at 4, and its frame ends at 4 + 18 + 2 = 24.
  const int hh = static_cast<int>(platform::Round(itemHeight * 3 / 4.0L));
  const int x0 = R.Left + kStripLeft, y0 = R.Top + hh / 4;
  // 148 pixels for 128 steps, 1.15625 each; one pixel stays free at either end.
  const long double w = (kStripWidth - 2) / 128.0L;
  // An item beyond the palettes in use gets no strip, but its number is still written below.
  if (n >= 0 && n < PaletteCountInUse()) {
    const TPaletteRecord& p = Palettes.ColorPalettes[static_cast<std::size_t>(n + 1)];
    for (int i = 1; i <= 128; ++i) {
      canvas.Brush = {RampColor(p, i), TBrushStyle::Solid};
      // Both edges are rounded from the exact position, not added up from rounded widths, so each
      // step begins where the one before ended. Step 1 covers offsets 0 to 1, step 4 covers 3 to
      // 5, and step 128 ends exactly at 148.
      const int left = x0 + 1 + static_cast<int>(platform::Round((i - 1) * w));
      const int right = x0 + 1 + static_cast<int>(platform::Round(i * w));
      canvas.FillRect({left, y0, right, y0 + hh});
    }
  }
  // With a solid brush the Rectangle below would fill its inside and cover the strip just drawn.
  canvas.Brush = {clWhite, TBrushStyle::Clear};
  canvas.Pen.Color = clBlack;
  if (n == selectedItem) canvas.Rectangle(x0 - 2, y0 - 2, x0 + kStripWidth + 2, y0 + hh + 2);
  canvas.Font.Color = clBlack;
  canvas.TextOut(R.Left + 2, R.Top + 2, std::to_string(n + 1) + " " + PaletteName(n + 1));
}

// --- the form ---

TColorPalettesEditForm::TColorPalettesEditForm(QWidget* parent)
    : TShellForm("ColorPalettesEditForm", kPaletteEditorCaption, parent) {
  // The order counts: the controls must exist before signals are connected to them and before
  // ShowColorEditMode sets the radio buttons.
  BuildControls();
  ConnectControls();
  InstallPaletteDialogs(this);
  ShowColorEditMode();
  PaletteEditor.ColorPalettesEditForm = this;
}

TColorPalettesEditForm::~TColorPalettesEditForm() = default;

void TColorPalettesEditForm::BuildControls() {
  resize(640, 470);
  auto* main = new QHBoxLayout(this);
  ColorPalettesCheckList = new QListWidget(this);
  ColorPalettesCheckList->setObjectName("ColorPalettesCheckList");
  // Qt's selection is off because SelectedPaletteItem takes its place; two kinds of selection
  // could disagree.
  ColorPalettesCheckList->setSelectionMode(QAbstractItemView::NoSelection);
  ColorPalettesCheckList->setItemDelegate(new TPaletteListDelegate(this));
  ColorPalettesCheckList->setMinimumWidth(kStripLeft + kStripWidth + 50);
  QPalette listPalette = ColorPalettesCheckList->palette();
  listPalette.setColor(QPalette::Base, ToQColor(kPaletteListBackground));
  ColorPalettesCheckList->setPalette(listPalette);
  // Mouse events go to the viewport of the list, key presses to the list itself, so the filter is
  // needed on both.
  ColorPalettesCheckList->viewport()->installEventFilter(this);
  ColorPalettesCheckList->installEventFilter(this);
  main->addWidget(ColorPalettesCheckList, 1);

  ColorsImage = new TPaletteImageWidget(kColorsImageWidth, kColorsImageHeight, this);
  ColorsImage->setObjectName("ColorsImage");
  main->addWidget(ColorsImage, 0, Qt::AlignTop);

  auto* side = new QVBoxLayout;
  main->addLayout(side);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel("act:", this));
  ActColorPaletteEdit = new QLineEdit(this);
  ActColorPaletteEdit->setObjectName("ActColorPaletteEdit");
  nameRow->addWidget(ActColorPaletteEdit);
  side->addLayout(nameRow);

  MovePositionBox = new QGroupBox(this);
  MovePositionBox->setObjectName("MovePosition");
  auto* moveLayout = new QHBoxLayout(MovePositionBox);
  MovePosition = new QButtonGroup(MovePositionBox);
  auto* exchange = Radio(MovePositionBox, "MovePositionExchange", "exchange");
  auto* insert = Radio(MovePositionBox, "MovePositionInsert", "insert");
  // ColorPalettesCheckListMouseUp reads index 0 as exchange, so these two numbers must not be
  // swapped.
  MovePosition->addButton(exchange, 0);
  MovePosition->addButton(insert, 1);
  moveLayout->addWidget(exchange);
  moveLayout->addWidget(insert);
  insert->setChecked(true);
  side->addWidget(MovePositionBox);

  AutomaticUpdate = new QCheckBox("update profile display", this);
  AutomaticUpdate->setObjectName("AutomaticUpdate");
  AutomaticUpdate->setToolTip("updates the display of the profile for any change of the actual palette");
  side->addWidget(AutomaticUpdate);

  auto* modes = new QHBoxLayout;
  InterpolateColors = Radio(this, "InterpolateColors", "interpolate");
  RemoveColor = Radio(this, "RemoveColor", "remove");
  ChangeColor = Radio(this, "ChangeColor", "change");
  for (QRadioButton* b : {InterpolateColors, RemoveColor, ChangeColor}) {
    // Radio buttons with one parent would otherwise uncheck each other, and none of them could be
    // switched off again by ShowColorEditMode. Here each shows its own flag of PlotSettings.
    b->setAutoExclusive(false);
    modes->addWidget(b);
  }
  side->addLayout(modes);

  auto* grid = new QGridLayout;
  side->addLayout(grid);
  RemoveMarkedPalettes = Button(this, "RemoveMarkedPalettes", "remove marked palette(s)");
  ExportMarkedPalettes = Button(this, "ExportMarkedPalettes", "export marked palette(s)");
  UpdateForm =
      Button(this, "UpdateForm", "update form", "updates the display of the edit color palettes menu");
  LoadPalettes =
      Button(this, "LoadPalettes", "load palettes", "loads the color palettes from any Palette file ");
  ResetPalettes = Button(this, "ResetPalettes", "reset to standard",
                         "resets the palettes to the internal standard palettes ");
  ReloadPalettes =
      Button(this, "ReloadPalettes", "reset palettes", "loads the color palettes from the file palette.fil");
  InsertPalettes = Button(this, "InsertPalettes", "add palettes",
                          "adds palettes from an existing palette file behind the last palette.");
  DuplicatePalette = Button(this, "DuplicatePalette", "duplicate", "save actual color palette");
  NewPaletteButton =
      Button(this, "NewPaletteButton", "new palette", "create new color palette (16 different colors)");
  SavePalettes =
      Button(this, "SavePalettes", "save palettes", "saves the color palettes under the file Palette.fil");
  SavePalettesUnderFilename = Button(this, "SavePalettesUnderFilename", "save palettes with free filename",
                                     "saves the color palettes under any filename with the extension fil");
  CloseButton = Button(this, "CloseButton", "close");
  // The order in this array is the order of the buttons from top to bottom.
  QPushButton* buttons[] = {RemoveMarkedPalettes,
                            ExportMarkedPalettes,
                            UpdateForm,
                            LoadPalettes,
                            ResetPalettes,
                            ReloadPalettes,
                            InsertPalettes,
                            DuplicatePalette,
                            NewPaletteButton,
                            SavePalettes,
                            SavePalettesUnderFilename,
                            CloseButton};
  int row = 0;
  for (QPushButton* b : buttons)
    grid->addWidget(b, row++, 0);
  side->addStretch(1);
}

void TColorPalettesEditForm::ConnectControls() {
  connect(ActColorPaletteEdit, &QLineEdit::textChanged, this, [this] {
    if (!syncing_) ActColorPaletteEditChange();
  });
  // The flag for the left button is dropped, so every mouse button edits the colours alike.
  ColorsImage->OnMouseDown = [this](int x, int y, bool) { ColorsImageMouseDown(x, y); };
  // The signal clicked does not come from setChecked, so ShowColorEditMode can set the buttons
  // without starting another mode change.
  connect(InterpolateColors, &QRadioButton::clicked, this,
          [this] { ColorEditModeClick(TColorEditMode::Interpolate); });
  connect(RemoveColor, &QRadioButton::clicked, this, [this] { ColorEditModeClick(TColorEditMode::Remove); });
  connect(ChangeColor, &QRadioButton::clicked, this, [this] { ColorEditModeClick(TColorEditMode::Change); });
  connect(RemoveMarkedPalettes, &QPushButton::clicked, this, [this] { RemoveMarkedPalettesClick(); });
  connect(ExportMarkedPalettes, &QPushButton::clicked, this, [this] { ExportMarkedPalettesClick(); });
  connect(UpdateForm, &QPushButton::clicked, this, [this] { UpdateFormClick(); });
  connect(LoadPalettes, &QPushButton::clicked, this, [this] { LoadPalettesClick(); });
  connect(ResetPalettes, &QPushButton::clicked, this, [this] { ResetPalettesClick(); });
  connect(ReloadPalettes, &QPushButton::clicked, this, [this] { ReloadPalettesClick(); });
  connect(InsertPalettes, &QPushButton::clicked, this, [this] { InsertPalettesClick(); });
  connect(DuplicatePalette, &QPushButton::clicked, this, [this] { DuplicatePaletteClick(); });
  connect(NewPaletteButton, &QPushButton::clicked, this, [this] { NewPaletteButtonClick(); });
  connect(SavePalettes, &QPushButton::clicked, this, [this] { SavePalettesClick(); });
  connect(SavePalettesUnderFilename, &QPushButton::clicked, this,
          [this] { SavePalettesUnderFilenameClick(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
}

void TColorPalettesEditForm::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  FormShow();
}

void TColorPalettesEditForm::changeEvent(QEvent* event) {
  TShellForm::changeEvent(event);
  if (platform::BecameActive(event, this)) FormActivate();
}

// Mouse events are passed on after their handlers have run, so the list can still toggle its check
// boxes. The arrow keys end here, since the list's own handling would move a current item that
// this form does not use.
bool TColorPalettesEditForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ColorPalettesCheckList->viewport()) {
    auto itemAt = [this](QEvent* e) {
      const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
      QListWidgetItem* item = ColorPalettesCheckList->itemAt(pos);
      // A position below the last item gives -1, which ActivePaletteExists later refuses.
      return item ? ColorPalettesCheckList->row(item) : -1;
    };
    if (event->type() == QEvent::MouseButtonPress) ColorPalettesCheckListMouseDown(itemAt(event));
    if (event->type() == QEvent::MouseButtonRelease) ColorPalettesCheckListMouseUp(itemAt(event));
    // Qt sends this in place of the second press, so SelectedPaletteItem still holds the item of
    // the first one.
    if (event->type() == QEvent::MouseButtonDblClick) ColorPalettesCheckListClick();
  } else if (watched == ColorPalettesCheckList && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      ColorPalettesCheckListKeyDown(key == Qt::Key_Up ? kKeyUp : kKeyDown);
      return true;
    }
  }
  return TShellForm::eventFilter(watched, event);
}

void TColorPalettesEditForm::done(int result) {
  // Returning before the base call keeps the dialog open after abort or a failed save.
  if (!FormCloseQuery()) return;
  TShellForm::done(result);
}

bool TColorPalettesEditForm::FormCloseQuery() {
  if (PalettesModified) {
    const int answer = platform::MessageDlg(kUnsavedPalettesQuestion, platform::TMsgDlgType::Confirmation,
                                            platform::mbYes | platform::mbNo | platform::mbAbort);
    if (answer == platform::mrYes) {
      // A save that failed keeps the window open: closing would lose the
      // changes while the message says they were not written.
      if (!WritePalettesToDataFile()) return false;
    } else if (answer == platform::mrNo) {
      // Loading the data file replaces the table, unsaved changes included. The active colours and
      // index are held over it and put back, so the display keeps the colours it has now.
      const TPaletteColorTables active = Palettes.PaletteColors;
      const int index = Palettes.ColorPaletteIndex;
      LoadChosen(PaletteFilePath(), true);
      Palettes.PaletteColors = active;
      // The file may hold fewer palettes than the edited table: with 7 in use, an old index of 9
      // is not put back.
      if (index >= 1 && index <= PaletteCountInUse()) Palettes.ColorPaletteIndex = index;
    } else {
      return false;
    }
  }
  // Reached when there was nothing to save, after a successful save, and after the changes were
  // dropped.
  PalettesModified = false;
  PaletteColourEditing.PaletteColorsChanged = false;
  return true;
}

void TColorPalettesEditForm::FormShow() {
  FillPaletteList();
  // Slot 3 is list item 2; an index of 0 gives -1, which selects no item.
  SelectedPaletteItem = Palettes.ColorPaletteIndex - 1;
  syncing_ = true;
  platform::SetEditText(ActColorPaletteEdit, PaletteName(Palettes.ColorPaletteIndex));
  syncing_ = false;
  ShowOrChangeColors(ColorsImage->Image(), true, AutomaticUpdate->isChecked(), 0, 0);
  // Cleared after the controls are filled, so opening the window does not count as a change.
  PalettesModified = false;
  ShowColorEditMode();
}

// The rebuild unchecks the items, so marks do not survive the window becoming active again.
void TColorPalettesEditForm::FormActivate() { FillPaletteList(); }

// Rebuilds the items from the table, without marks. The selection stays, because it is a number
// and not tied to an item object.
void TColorPalettesEditForm::FillPaletteList() {
  ColorPalettesCheckList->clear();
  for (int slot = 1; slot <= PaletteCountInUse(); ++slot) {
    auto* item = new QListWidgetItem(AnsiToQString(PaletteName(slot)), ColorPalettesCheckList);
    // ItemIsSelectable is left out in keeping with the list's NoSelection mode; the check box
    // still works.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setSizeHint(QSize(kStripLeft + kStripWidth + 30, kPaletteListItemHeight));
  }
}

// One flag per list item in list order: entry i belongs to slot i + 1. Later rebuilds of the list
// do not touch the copy.
std::vector<bool> TColorPalettesEditForm::CheckedItems() const {
  std::vector<bool> checked;
  for (int i = 0; i < ColorPalettesCheckList->count(); ++i)
    checked.push_back(ColorPalettesCheckList->item(i)->checkState() == Qt::Checked);
  return checked;
}

void TColorPalettesEditForm::SetItemChecked(int item, bool checked) {
  // QListWidget::item returns null for a row out of range, so such a call does nothing.
  if (QListWidgetItem* it = ColorPalettesCheckList->item(item))
    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// PlotSettings holds the mode and the buttons only mirror it, which is why this runs again after
// each mode click.
void TColorPalettesEditForm::ShowColorEditMode() {
  syncing_ = true;
  InterpolateColors->setChecked(PlotSettings.ColorEditInterpolate);
  RemoveColor->setChecked(PlotSettings.ColorEditRemove);
  ChangeColor->setChecked(PlotSettings.ColorEditChange);
  syncing_ = false;
}

void TColorPalettesEditForm::DrawColors() { DrawColorColumn(ColorsImage->Image()); }

// False for -1, as after a press below the last item, and for a selection beyond the end once
// palettes were removed.
bool TColorPalettesEditForm::ActivePaletteExists() const {
  return SelectedPaletteItem >= 0 && SelectedPaletteItem < PaletteCountInUse();
}

bool TColorPalettesEditForm::WritePalettesToDataFile() {
  // A failed write leaves PalettesModified as it was, so closing still asks.
  if (!WritePaletteFile(PaletteFilePath())) return false;
  PalettesModified = false;
  return true;
}

// Turns the failure flag of the routine into true for success. With replace the file takes the
// place of the table; InsertPalettesClick passes false to add to it.
bool TColorPalettesEditForm::LoadChosen(const std::string& fileName, bool replace) {
  bool failed = false;
  LoadPalettesFromChosenFile(failed, fileName, replace);
  return !failed;
}

// --- list ---

void TColorPalettesEditForm::ColorPalettesCheckListMouseDown(int item) { SelectedPaletteItem = item; }

// The press has stored the dragged item and the release gives its target. A move is tried first;
// when none took place, the same item at both ends means a click, and different ones are ignored.
void TColorPalettesEditForm::ColorPalettesCheckListMouseUp(int item) {
  DropPaletteItem = item;
  const bool exchange = RadioItemIndex(MovePosition) == 0;
  if (!MovePaletteRecord(SelectedPaletteItem, DropPaletteItem, exchange)) {
    // A press and release on the same item is a click.
    if (SelectedPaletteItem == DropPaletteItem) ColorPalettesCheckListClick();
    return;
  }
  FillPaletteList();
  PalettesModified = true;
}

// Makes the selected item the active palette. The index is set first because the name and the
// colour tables are read through it, and the tables are filled before the colour column and the
// plot options are redrawn.
void TColorPalettesEditForm::ColorPalettesCheckListClick() {
  if (!ActivePaletteExists()) return;
  Palettes.ColorPaletteIndex = SelectedPaletteItem + 1;
  syncing_ = true;
  platform::SetEditText(ActColorPaletteEdit, PaletteName(Palettes.ColorPaletteIndex));
  syncing_ = false;
  SetActiveColorTablesFromSlot(Palettes.ColorPaletteIndex);
  ShowOrChangeColors(ColorsImage->Image(), true, AutomaticUpdate->isChecked(), 0, 0);
  Notify(PaletteColourEditingHooks.RedrawPlotOptionsColors);
  // The frame has moved to another item; the delegate reads SelectedPaletteItem when it paints, so
  // a repaint is enough.
  ColorPalettesCheckList->viewport()->update();
}

void TColorPalettesEditForm::ColorPalettesCheckListKeyDown(int key) {
  // Stops at both ends without wrapping: with 7 palettes the items run from 0 to 6, and Down on
  // item 6 returns without activating the palette again.
  if (key == kKeyDown && SelectedPaletteItem < PaletteCountInUse() - 1)
    ++SelectedPaletteItem;
  else if (key == kKeyUp && SelectedPaletteItem > 0)
    --SelectedPaletteItem;
  else
    return;
  ColorPalettesCheckListClick();
}

void TColorPalettesEditForm::ActColorPaletteEditChange() {
  RenameActivePalette(platform::EditText(ActColorPaletteEdit));
  // The delegate reads the names from the table, so a repaint shows the new one. A rebuild at each
  // typed letter would lose the marks.
  ColorPalettesCheckList->viewport()->update();
}

void TColorPalettesEditForm::ColorsImageMouseDown(int x, int y) {
  ShowOrChangeColors(ColorsImage->Image(), false, false, x, y);
  Notify(PaletteColourEditingHooks.RedrawPlotOptionsColors);
  // The list strips are drawn from the slots, not from the active colours, so the edited colours
  // must be stored before the list shows them.
  StoreActiveColorsIntoActivePalette();
  // The edited colours are in the table now: the plot options need not
  // ask for a palette name for them.
  PaletteColourEditing.PaletteColorsChanged = false;
  FillPaletteList();
  PalettesModified = true;
}

// --- buttons ---

void TColorPalettesEditForm::RemoveMarkedPalettesClick() {
  // The marks are read before the rebuild, which clears them.
  RemoveCheckedPalettes(CheckedItems());
  FillPaletteList();
  PalettesModified = true;
}

void TColorPalettesEditForm::ExportMarkedPalettesClick() {
  // The marks are taken first: the dialog's close re-activates the window,
  // which refills the list.
  const std::vector<bool> checked = CheckedItems();
  if (!RunPaletteFileDialog(true)) return;
  ExportCheckedPalettes(PaletteColourEditing.FileDialog.FileName, checked);
}

void TColorPalettesEditForm::UpdateFormClick() { FillPaletteList(); }

void TColorPalettesEditForm::LoadPalettesClick() {
  if (!RunPaletteFileDialog(false)) return;
  // Asked after the file is chosen, so a cancelled dialog brings no question. Both returns leave
  // the table untouched.
  if (!Confirmed(kLoadPalettesQuestion)) return;
  if (!LoadChosen(PaletteColourEditing.FileDialog.FileName, true)) return;
  FillPaletteList();
  DrawColors();
  // The table now comes from a chosen file and is not yet written to the data file, so closing has
  // to ask.
  PalettesModified = true;
}

void TColorPalettesEditForm::InsertPalettesClick() {
  // No question here, unlike in LoadPalettesClick, because the file is added and does not replace
  // the table.
  if (!RunPaletteFileDialog(false)) return;
  if (!LoadChosen(PaletteColourEditing.FileDialog.FileName, false)) return;
  FillPaletteList();
  PalettesModified = true;
}

void TColorPalettesEditForm::ReloadPalettesClick() {
  if (!Confirmed(kReloadPalettesQuestion)) return;
  if (!LoadChosen(PaletteFilePath(), true)) return;
  FillPaletteList();
  DrawColors();
  PalettesModified = true;
}

void TColorPalettesEditForm::ResetPalettesClick() {
  if (!Confirmed(kResetPalettesQuestion)) return;
  ResetStandardPalettes(false);
  FillPaletteList();
  DrawColors();
  PalettesModified = true;
}

void TColorPalettesEditForm::ColorEditModeClick(TColorEditMode mode) {
  if (syncing_) return;
  // Called for all three modes, whatever its name says. The buttons are then set again from
  // PlotSettings, since a click changes only the one that was hit.
  RemoveColorClick(mode);
  ShowColorEditMode();
}

void TColorPalettesEditForm::DuplicatePaletteClick() {
  if (!SavePaletteClick(ColorsImage->Image(), false)) return;
  Notify(PaletteColourEditingHooks.RedrawPlotOptionsColors);
  syncing_ = true;
  // Read through the index after the save, so the edit names the slot that is active now.
  platform::SetEditText(ActColorPaletteEdit, PaletteName(Palettes.ColorPaletteIndex));
  syncing_ = false;
  FillPaletteList();
}

void TColorPalettesEditForm::NewPaletteButtonClick() {
  // The :: is needed: without it the name finds this method, which takes no arguments, and the
  // call does not compile.
  if (!::NewPaletteButtonClick(ColorsImage->Image(), false)) return;
  Notify(PaletteColourEditingHooks.RedrawPlotOptionsColors);
  // Must come before ColorPalettesCheckListClick, which activates the selected item and would
  // otherwise go back to the old palette.
  SelectedPaletteItem = Palettes.ColorPaletteIndex - 1;
  FillPaletteList();
  ColorPalettesCheckListClick();
}

void TColorPalettesEditForm::SavePalettesClick() { WritePalettesToDataFile(); }

void TColorPalettesEditForm::SavePalettesUnderFilenameClick() {
  if (!RunPaletteFileDialog(true)) return;
  // A successful save under a free name clears the flag too, so closing afterwards asks nothing.
  if (WritePaletteFile(PaletteColourEditing.FileDialog.FileName)) PalettesModified = false;
}
