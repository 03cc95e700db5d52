// The modelling window's travel-time image (`Image2`, below the model image
// while a travel-time set is shown) with its scroll bars, the display
// controls of the two pick sets (points, lines, projection, highlighted
// shot, ray colouring), the drawing of the sets and of the rays of the last
// ray run into the model image (and onto the printed page), the difference
// statistics written into the image, and the time range of the image. The
// drawing plans are traveltimes/TravelTimeDisplay.
#pragma once
#include "graphics/Canvas.h"
#include "traveltimes/TravelTimeDisplay.h"

#include <QObject>

#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QWidget;
class TImageMouseView;
class TModellingForm;
class TModellingRayPanel;
struct TotalLineGraphRecord;

class TModellingTravelTimeImage : public QObject {
  Q_OBJECT
public:
  explicit TModellingTravelTimeImage(TModellingForm* form);

  // Shows or hides Image2 and its scroll bars as the travel-time items say
  // (the model image takes half the height while it is shown).
  void ArrangeTravelTimeImage();
  // The travel-time image and the rays drawn anew after the model image
  // was drawn.
  void PlotTravelTimesAndRays();
  // The time range of the shown sets.
  void ComputeTravelTimeViewRange();
  // The rays are read from their files at the next redraw.
  void InvalidateRays() { cache_.Cached = false; }
  // The reduction velocity of the drawing: the plot velocity in data units.
  void TakePlotVelocityForReduction();
  // The rays on the printed page, into the model plot whose pixel rectangle
  // is given (the model image's range and scales are then the page's): the
  // rays of the last ray run as the screen draws them, and the tomography
  // rays while the screen shows them.
  void PrintRays(TCanvas& c, int left, int top, int right, int bottom);
  // The difference menu items: tick, bin, colouring panel, redraw.
  void DifferencesClick(bool allCoordinates);
  // "show rays" of the tomography panel: the rays of the tomography data
  // file in 2D into the model image (every "n.ray"-th), with "3D-tomography"
  // into the 3D cube window.
  void ShowRaysButtonClick();
  QPushButton* ShowRaysButton = nullptr;
  QCheckBox* ShowColorRays = nullptr;   // "colored"
  QCheckBox* ShowOnlyShotRec = nullptr; // "only shot/rec."
  // Text lines of the statistics written into Image2 at the last redraw.
  std::vector<std::string> StatisticsLines;

  // The grid of the images (row 2 holds Image2).
  QGridLayout* Grid = nullptr;
  TImage Image2;
  TImageMouseView* Image2View = nullptr;
  QScrollBar* HorScrollBar2 = nullptr;
  QScrollBar* VerScrollBar2 = nullptr;
  QAction* showtraveltimepoints1 = nullptr; // data
  QAction* showtraveltimepoints2 = nullptr; // calc.
  QAction* showtraveltimelines0 = nullptr;  // data
  QAction* showtraveltimelines1 = nullptr;  // calc.
  QGroupBox* TravelTimeProject = nullptr;
  QButtonGroup* TravelTimeProjectGroup = nullptr;
  QWidget* Panel9 = nullptr;
  QSpinBox* ViewShotNumberInBold = nullptr;
  QPushButton* ViewShotNumberReset = nullptr;
  QCheckBox* ViewShotNumberInBoldWithoutOtherShots = nullptr;
  QWidget* colorrayPanel = nullptr;
  QCheckBox* colorraysbasedontraveltimedifferences1 = nullptr;
  QSpinBox* colorraySpinEdit = nullptr;
  QPushButton* ColorRayResetButton = nullptr;

  // The rays kept from the last complete reading.
  const TRayPointCache& RayCache() const { return cache_; }
  // The axis the travel times are projected on: 0 x, 1 y, 2 z.
  int Project() const;

private:
  TModellingRayPanel* Rays() const;
  // Where a set is drawn: the margins, the image size, the length of the
  // time axis; the screen image also clears its margin bands and takes the
  // rays.
  struct TSetArea {
    int Left = 0, Top = 0, Right = 0, Width = 0, Height = 0, Axis = 0;
    bool Screen = true;
  };
  void PlotSet(TCanvas& c, const TSetArea& area, TotalLineGraphRecord& set, std::int32_t count, bool computed);
  // A set of a kind (0 data, 1 calculated) on the printed page.
  void PrintSet(TCanvas& c, int kind, int left, int top, int width, int height, int axisLength);
  // Where rays are drawn: a canvas, the model plot's left and top margins
  // and the pixel rectangle a ray point must lie in (the screen's model
  // image, or the model plot on the page). Only the screen keeps the ray
  // cache, the colour counts and the messages.
  struct TRayTarget {
    TCanvas* Canvas = nullptr;
    int Left = 0, Top = 0, ClipRight = 0, ClipBottom = 0;
    bool Screen = true;
  };
  TRayTarget ScreenRayTarget() const;
  void PlotRays(const TRayTarget& t);
  // The statistics of the ticked difference item written into Image2
  // (for the highlighted shot alone: nothing when nothing pairs).
  void DrawStatisticsFor(bool highlightedOnly);
  void Paint(TCanvas& c, const TDisplayPlan& plan);

  TModellingForm* form_;
  TRayPointCache cache_;
  std::vector<std::string> cachedFiles_;
  void BuildShowRaysControls();
  void PlotTomographyDataRays(const TRayTarget& t);
  // Set by "show rays" for its redraw.
  bool showTomographyRays_ = false;
  // The screen shows them (until the next redraw).
  bool tomographyRaysShown_ = false;
  bool onlyShotRec_ = false;
};
