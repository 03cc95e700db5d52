// The trace-header table window `TTraceHeaderTabellaForm` ("edit trace
// header coordinates"): every trace header of the primary profile as a row
// of a grid, edited cell by cell or a column at a time, saved into the
// profile, kept as DST files, and the file header's geometry derived from
// it. The table itself is geometry/TraceHeaderTable.
#pragma once
#include "geometry/TraceHeaderTable.h"
#include "windows/shell/WindowRegistry.h"

#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTableWidget;
class QToolButton;

class TTraceHeaderTabellaForm : public TShellForm {
  Q_OBJECT
public:
  explicit TTraceHeaderTabellaForm(QWidget* parent = nullptr);

  void FormShow();
  void SaveButtonClick();
  void ReloadButtonClick();
  void LoadFromAsciiFileClick();
  void SaveOnAsciiFileClick();
  void ActualizeFileHeaderClick();
  void ActualizeFromFileheaderClick();

  QTableWidget* StringGrid1 = nullptr;
  QPushButton *SaveButton = nullptr, *CloseButton = nullptr, *ReloadButton = nullptr,
              *LoadFromAsciiFile = nullptr, *SaveOnAsciiFile = nullptr;
  QPushButton *ActualizeFileHeader = nullptr, *ActualizeFromFileheader = nullptr;
  QToolButton* Interpolate = nullptr;
  QCheckBox* InterpolateAll = nullptr;
  QCheckBox* UpdateOnlyShotCoordinates = nullptr;
  QCheckBox* SmoothShotCoordinates = nullptr;
  // "edit single column", shown by a right click into the grid.
  QGroupBox* Edit2Colums = nullptr;
  QPushButton *AddConstantValue = nullptr, *MultiplyByValue = nullptr, *TakeOverForAll = nullptr,
              *Close2Colums = nullptr;
  QToolButton* ViewColumn = nullptr;

  // The file chosen by the last open or save dialog (the dialog or a test).
  std::vector<std::string> ChosenFiles;
  TTraceHeaderTable Table;
  int EditColumnIndex = 0, EditColumnRow = 0;

protected:
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowTable();
  void Guard(const std::function<void()>& action);
  void CellTyped(int row, int column);
  void CellSelected(int row, int column);
  bool ChooseFile(const char* name, bool save);
  void ColumnByValue(const char* prompt, bool multiply);
  void SyncFileHeaderOnClose();

  bool syncing_ = false;
  bool interpolationStartPending_ = false;
  int interpolationColumn_ = 0, interpolationRow_ = 0;
};

// Shows the table modally for the primary profile in the mode, with or
// without its two update buttons.
void OpenTraceHeaderTable(QWidget* owner, std::int32_t mode, bool updateFileHeader,
                          bool updateFromFileHeader);
