// The window "sum spectrum / trace / histogram": the sum spectrum of the
// shown lines over the whole profile, window 1's zoom or a typed or dragged
// range, with the single spectra, and below it the amplitude histogram or
// the mean trace; both as pictures to the clipboard or as CSV files. The
// numbers are analysis2d/SumSpectrum.
#pragma once
#include "analysis2d/SumSpectrum.h"
#include "windows/shell/WindowRegistry.h"

class QCheckBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTableWidget;
class QToolButton;
namespace platform {
class TLineChart;
}

class THistogramForm : public TShellForm {
  Q_OBJECT
public:
  explicit THistogramForm(QWidget* parent = nullptr);

  void FormShow();
  void ShowSpectrumandHistogram(int inputCode);
  void FormClose() override;

  platform::TLineChart* SpectrumChart = nullptr;
  platform::TLineChart* HistogramChart = nullptr;
  QToolButton* Replot = nullptr;
  QToolButton* SelectRange = nullptr;
  QCheckBox* UseActualZoom = nullptr;
  QCheckBox* ShowGrid = nullptr;
  QCheckBox* ShowSecondLine = nullptr;
  QCheckBox* NormalizeSecSpectra = nullptr;
  QToolButton* SpeedButton7 = nullptr;
  QToolButton* SpeedButton8 = nullptr;
  QCheckBox* ShowSingleSpectra = nullptr;
  QCheckBox* DBScaleFrequency = nullptr;
  QSpinBox* MinDBScaleFrequency = nullptr;
  QCheckBox* NormalizeFrequency = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QCheckBox* ShowSumTrace = nullptr;
  QCheckBox* ShowHistogram = nullptr;
  QSpinBox* HistogramNumber = nullptr;
  QCheckBox* LogScaleHistogram = nullptr;
  QLineEdit* MouseCoordinates = nullptr;
  QTableWidget* StringGrid1 = nullptr;
  QToolButton* UpDownTracesUp = nullptr;
  QToolButton* UpDownTracesDown = nullptr;
  QToolButton* UpDownSamplesUp = nullptr;
  QToolButton* UpDownSamplesDown = nullptr;
  QSlider* TrackBar1 = nullptr;

  // The file the save dialog "SaveDialog1" chose.
  std::string SaveDialog1FileName;
  // The last analysis of the primary line.
  TSumSpectrumResult Primary;

private:
  void BuildControls();
  void ReplotAll();
  TSumSpectrumOptions Options() const;
  void DrawSpectrum(const TSumSpectrumResult& r, int inputCode);
  void DrawLowerChart(const TSumSpectrumResult& r);
  void ExportCsv(const std::vector<std::string>& lines);
  void ShowHistogramClick(QCheckBox* clicked);
  void FillRangeTable(const TSumSpectrumResult& r);
  void RangeCellEdited();
  void StepRange(bool traces, int step);
  void Resize();

  bool fillingTable_ = false;
};

// The one instance, created on first use with the owner as parent.
THistogramForm* HistogramForm(QWidget* owner = nullptr);
