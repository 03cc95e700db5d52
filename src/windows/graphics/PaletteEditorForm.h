// The palette editor "edit color palettes": the whole palette table as a
// list with a colour strip per palette, the active palette's colour column
// with the colour-edit modes of the plot options, reordering by dragging,
// removing and exporting checked palettes, duplicating, new palettes,
// renaming, and loading, adding, resetting and saving palette files. Created
// by the plot options dialog on first use, owned by it and shown
// non-modally; it changes the table in memory at once and reaches
// PALETTE.FIL only through "save palettes" or the Yes of its close question.
#pragma once
#include "graphics/Canvas.h"
#include "graphics/PaletteColourEditing.h"
#include "windows/shell/WindowRegistry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TColorPalettesEditForm;

inline constexpr const char* kPaletteEditorCaption = "edit color palettes";
inline constexpr const char* kUnsavedPalettesQuestion =
    "changes have not been saved until now - do you wish to save them";
inline constexpr const char* kLoadPalettesQuestion =
    "do you wish to overwrite all actual palettes using the new loaded palette?";
inline constexpr const char* kReloadPalettesQuestion =
    "do you wish to overwrite all actual palettes using the palettes contained within the file palette.fil?";
inline constexpr int kPaletteListItemHeight = 20;
// The inactive-caption colour behind the list (0x00BBGGRR).
inline constexpr TColor kPaletteListBackground = 0xDBCDBF;

struct TPaletteEditorGlobals {
  QPointer<TColorPalettesEditForm> ColorPalettesEditForm;
};

inline TPaletteEditorGlobals PaletteEditor;

// An image control showing a TImage, reporting mouse presses and moves in
// image coordinates. The plot options dialog may use it for its own colour
// column and drag pad.
class TPaletteImageWidget : public QWidget {
  Q_OBJECT
public:
  TPaletteImageWidget(int width, int height, QWidget* parent = nullptr);
  TImage& Image() { return image_; }
  // (x, y, left button)
  std::function<void(int, int, bool)> OnMouseDown;
  std::function<void(int, int, bool)> OnMouseMove;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  TImage image_;
};

// The Qt colour and file dialogs behind the hooks of PaletteColourEditing.h;
// hooks already installed stay. The plot options dialog calls it too.
void InstallPaletteDialogs(QWidget* parent);

// "edit act.palettes": creates the editor on first use, owned by owner, and
// shows it non-modally.
void ShowColorPalettesEditForm(QWidget* owner);

// One list item n (0-based) in R: the background, the colour strip of
// palette n + 1 (outlined when n is the selected item) and "n+1 name".
void DrawPaletteListItem(TCanvas& canvas, const TRect& R, int n, int itemHeight, int selectedItem);

class TColorPalettesEditForm : public TShellForm {
  Q_OBJECT
public:
  explicit TColorPalettesEditForm(QWidget* parent = nullptr);
  ~TColorPalettesEditForm() override;

  // The close question; the window stays open on Abort (or a failed save).
  void done(int result) override;
  // True when the window may close.
  bool FormCloseQuery();

  void FormShow();
  void FormActivate();
  // Refills the list with the palette names (check marks are lost).
  void FillPaletteList();

  // The list: the item under the mouse (-1 off the items) when pressed and
  // when released; the click step; arrow keys (38 up, 40 down).
  void ColorPalettesCheckListMouseDown(int item);
  void ColorPalettesCheckListMouseUp(int item);
  void ColorPalettesCheckListClick();
  void ColorPalettesCheckListKeyDown(int key);
  void ActColorPaletteEditChange();
  void ColorsImageMouseDown(int x, int y);

  void RemoveMarkedPalettesClick();
  void ExportMarkedPalettesClick();
  void UpdateFormClick();
  void LoadPalettesClick();
  void ResetPalettesClick();
  void ReloadPalettesClick();
  void InsertPalettesClick();
  void ColorEditModeClick(TColorEditMode mode);
  void DuplicatePaletteClick();
  void NewPaletteButtonClick();
  void SavePalettesClick();
  void SavePalettesUnderFilenameClick();

  // Check marks of the list items, in list order.
  std::vector<bool> CheckedItems() const;
  void SetItemChecked(int item, bool checked);

  // List index of the palette picked with the mouse or the arrow keys (-1
  // when the last press hit no item) and under the mouse at release.
  int SelectedPaletteItem = -1;
  int DropPaletteItem = -1;
  // The table was changed here and not yet written to a file.
  bool PalettesModified = false;

  QListWidget* ColorPalettesCheckList = nullptr;
  TPaletteImageWidget* ColorsImage = nullptr;
  QLineEdit* ActColorPaletteEdit = nullptr;
  QGroupBox* MovePositionBox = nullptr;
  // 0 "exchange", 1 "insert".
  QButtonGroup* MovePosition = nullptr;
  QCheckBox* AutomaticUpdate = nullptr;
  QRadioButton* InterpolateColors = nullptr;
  QRadioButton* RemoveColor = nullptr;
  QRadioButton* ChangeColor = nullptr;
  QPushButton* RemoveMarkedPalettes = nullptr;
  QPushButton* ExportMarkedPalettes = nullptr;
  QPushButton* UpdateForm = nullptr;
  QPushButton* LoadPalettes = nullptr;
  QPushButton* ResetPalettes = nullptr;
  QPushButton* ReloadPalettes = nullptr;
  QPushButton* InsertPalettes = nullptr;
  QPushButton* DuplicatePalette = nullptr;
  QPushButton* NewPaletteButton = nullptr;
  QPushButton* SavePalettes = nullptr;
  QPushButton* SavePalettesUnderFilename = nullptr;
  QPushButton* CloseButton = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void ConnectControls();
  void ShowColorEditMode();
  void DrawColors();
  bool ActivePaletteExists() const;
  // Writes PALETTE.FIL; true when written.
  bool WritePalettesToDataFile();
  // Reads a file into the table through the guarded loader.
  bool LoadChosen(const std::string& fileName, bool replace);

  bool syncing_ = false;
};
