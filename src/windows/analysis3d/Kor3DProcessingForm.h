// The display-processing dialog of the 3D window `TKor3DProcessingForm`
// (instance `Kor3DProcessingForm` of the window, made once and kept): for
// the primary and the secondary 3D file the processing while it is read
// (none, absolute values, envelope, envelope time slices with their filters
// or overlay, projection/reconstruction) and squared values. The reader
// takes the filter check boxes through StoreReadOptions.
#pragma once
#include "volume3d/Volume3DArray.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QWidget;

// Radio items "<name>_<n>" of a new button group, item 0 checked.
QButtonGroup* AddRadioItems(QWidget* parent, QBoxLayout* layout, const char* name,
                            const std::vector<const char*>& items);

class TKor3DProcessingForm : public QDialog {
  Q_OBJECT
public:
  explicit TKor3DProcessingForm(QWidget* parent = nullptr);

  // FormShow, the dialog modally (facade name "Kor3DProcessingForm"), FormClose.
  int ShowModal();
  void FormShow();
  void FormActivate();
  // False while an edit holds no number: the dialog stays open.
  bool FormClose();
  void ShowProcessingValues();
  void ReadProcessingValues();
  void RadioGroup1Click();
  void RadioGroup2Click();
  // index 1..8; up × 1.2, down × 0.8.
  void SpinButtonClick(int index, bool up);
  void Filter1EditChange();
  void MedianFilterClick();
  void CloseButtonClick();
  // The dialog's filter options into Read3DOptions, for the next read.
  void StoreReadOptions() const;

  QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr, *GroupBox4 = nullptr;
  QButtonGroup *RadioGroup1 = nullptr, *RadioGroup2 = nullptr;
  std::array<QLineEdit*, 9> FilterEdits{}; // Filter1Edit..Filter8Edit at [1..8]
  std::array<QLabel*, 9> FilterLabels{};
  std::array<QToolButton*, 9> SpinUp{}, SpinDown{};
  QSpinBox *SpinEdit1 = nullptr, *SpinEdit5 = nullptr;
  QLabel *Spin1Label = nullptr, *Spin5Label = nullptr;
  QWidget* Panel6 = nullptr;
  QCheckBox *SharpenEdges = nullptr, *MedianFilter = nullptr, *DilationErosionFilter = nullptr;
  QButtonGroup *FilterSize = nullptr, *SharpenEdgesStrength = nullptr;
  QWidget* Panel1 = nullptr;
  QCheckBox *SquareAmplitudes = nullptr, *SquareAmplitudesUseMean = nullptr;
  QWidget* Panel2 = nullptr;
  QCheckBox* OverlayUseAlwaysMaxValue = nullptr;
  QPushButton* CloseButton = nullptr;

protected:
  void done(int result) override;

private:
  void ReconstructionDefaults(int volume);
  bool closed_ = false;
};

// Stands for Read3DDataIntoRam in the processing runs when set (tests see
// which file goes into which array).
inline std::function<void(std::string& file, bool& error, std::int32_t actWindow, T3DSmallIntArray& data,
                          std::int32_t format)>
    Kor3DProcessingReadHook;
