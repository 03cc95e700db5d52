// Printing of the modelling window: "&print model" and the print button
// print the whole model range with what the window shows beside it (the
// additional raster in strips, its isolines and colour bar, the travel
// times, comment, frame and header boxes) through the shared print set-up,
// then the window is replotted. "printersetup" and the "ColorBars" view
// item belong here too. The page geometry is modelling/ModelPrintLayout.
#pragma once
#include <QObject>

#include <cstdint>
#include <functional>

class QAction;
class TCanvas;
class TModellingForm;

// Draws the travel times of a kind (0 data, 1 calculated) into the page
// area below the plot (left, top, width, height), with the given length of
// the position axis in pixels. Set by the travel-time display; unset, no
// travel times or rays are printed.
struct TModellingPrintHooks {
  std::function<void(TCanvas& c, int kind, int left, int top, int width, int height, int positionAxisLength)>
      DrawTravelTimesOnCanvas;
  // Draws the rays into the model plot on the page (its pixel rectangle
  // left, top, right, bottom), at the model image's range and scales.
  std::function<void(TCanvas& c, int left, int top, int right, int bottom)> DrawRaysOnCanvas;
};
inline TModellingPrintHooks ModellingPrintHooks;

class TModellingPrint : public QObject {
public:
  explicit TModellingPrint(TModellingForm* form);

  void print1Click();
  void printer1Click();
  void ShowColorBarsClick();

  QAction* print1 = nullptr;
  QAction* printer1 = nullptr;
  QAction* ShowColorBars = nullptr;
  // The largest raster picture printed in one part (4 bytes a pixel).
  std::int64_t MaxPartBytes = 16000000;
  // Parts of the last printed raster (0 when none was printed).
  int LastRasterParts = 0;

private:
  TModellingForm* F;
};

// The print commands of a modelling window.
TModellingPrint* ModellingPrint(const TModellingForm* form);
