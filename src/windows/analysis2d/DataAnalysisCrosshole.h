// The crosshole panel `Crosshole_filehandling` of the 2D window, left of the
// boxes in the crosshole layout: the instrument files of a survey with their
// depths in a grid, the filters and names of the generation, and the
// commands that make depth files, open them and edit their geometry.
#pragma once
#include "exchange/CrossholeFiles.h"

#include <QWidget>

#include <cstdint>
#include <functional>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TCrossholePanel : public QWidget {
public:
  explicit TCrossholePanel(QWidget* parent);

  QLabel* Caption = nullptr;
  QWidget* Crosshole_Sorting = nullptr;
  QPushButton *Crosshole_LoadOriginalFiles = nullptr, *CrossHole_GenerateDepths = nullptr,
              *CrossHole_SortByDepths = nullptr, *CrossHole_GenerateKorvexwFiles = nullptr,
              *CrossHole_LoadKorvexwFiles = nullptr, *CrossHole_ViewTraceHeader = nullptr,
              *Crosshole_3DView = nullptr;
  QLineEdit *Crosshole_ShotPos_edit = nullptr, *Crosshole_ShotIncrement_edit = nullptr,
            *Crosshole_HoleOffset_edit = nullptr, *crosshole_dewow_edit1 = nullptr,
            *crosshole_BandpassbutterworthEdit1 = nullptr, *crosshole_BandpassbutterworthEdit2 = nullptr,
            *crosshole_muting_edit1 = nullptr, *StartTimeEdit = nullptr,
            *CrossHole_KorvexFilenanme_Edit = nullptr;
  QComboBox *Crosshole_Excitation = nullptr, *WorkingDirectory = nullptr;
  QLabel* WorkingDirectoryLabel = nullptr;
  QCheckBox *Crosshole_dewow = nullptr, *crosshole_Bandpassbutterworth = nullptr, *Crosshole_muting = nullptr,
            *CrossHole_ApplyBoreholeDeviations = nullptr, *Crosshole_smallSize = nullptr;
  QTableWidget* Crosshole_StringGrid1 = nullptr;

  // The grid: the header and nine blank rows; row i (from 1) holds entry i.
  void InitCrossholeGrid();
  void SetCrossholeGridRow(int row, const std::string& name, float position);
  // Column 0 cut to 80 characters, column 1 as a number; an empty position
  // leaves `position` as it was. Throws EConvertError for a text that is no
  // number.
  void GetCrossholeGridRow(int row, std::string& name, float& position) const;

  // The instrument files as the last "load original files" chose them
  // (upper case, without folder), their positions, and the dialog's filter.
  std::vector<std::string> Files;
  std::vector<float> Positions;
  std::int32_t FilterIndex = 1;
  TCrossholeExcitation Excitation = TCrossholeExcitation::Plus;
  bool ApplyDeviations = false;
  // Puts the panel beside the boxes again after its width changed.
  std::function<void()> PlaceBesideBoxes;
};
