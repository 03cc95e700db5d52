// The gain window `TGainValuesMenu` ("GainValues"): the eight gain points
// of the file header in a grid, opened modally by the file-header editor.
// "END" takes the grid into the header; "CANCEL" and Esc leave it. The
// points reach the parameter file with the editor's "SAVE".
#pragma once
#include "windows/shell/WindowRegistry.h"

class QPushButton;
class QTableWidget;

class TGainValuesMenu : public TShellForm {
  Q_OBJECT
public:
  explicit TGainValuesMenu(QWidget* parent = nullptr);

  void FormShow();
  void EndGainValuesClick();

  QTableWidget* GainValuesGrid = nullptr;
  QPushButton *EndGainValues = nullptr, *CancelGainValues = nullptr;
};

// Creates the window, shows it modally and frees it.
void ShowGainValuesMenu(QWidget* owner);
