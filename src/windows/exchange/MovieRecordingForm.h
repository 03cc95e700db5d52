// The movie window `TCreateMPEGFile` ("CreateMPEGFile"): while Record is
// down and Play pressed, every new picture of the watched window becomes a
// slide of <project>/<name>.mpg, shown for as many pictures of the 24 Hz
// movie as the chosen slide frequency needs. The file is written under a
// scratch name and appears under its own name when the recording stops.
#pragma once
#include "exchange/MpegWriter.h"
#include "platform/BinaryFile.h"
#include "windows/shell/WindowRegistry.h"

#include <functional>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

// Repeats after each slide for "24 Hz" .. "1 Hz", and the quantiser scales
// of the quality positions 0 .. 7.
inline constexpr int kMovieKeepCounts[6] = {0, 1, 2, 5, 11, 23};
inline constexpr int kMovieQuantizers[8] = {1, 2, 3, 4, 6, 8, 12, 16};

class TCreateMPEGFile : public TShellForm {
  Q_OBJECT
public:
  explicit TCreateMPEGFile(QWidget* parent = nullptr);
  ~TCreateMPEGFile() override;

  void MPEGRecordClick();
  void MPEGStopClick();
  void MPEGPlayClick();
  void MPEGPauseClick();
  // One picture of the watched window: opens the writer while Play is up,
  // else adds it as a slide. False when the recording had to stop.
  bool AddSlide(const QImage& picture);
  bool Recording() const;
  bool Playing() const;
  int ActSlide() const;
  // The picture grown to multiples of 16 pixels (new pixels white).
  static QImage MovieFrame(const QImage& picture);
  std::string OutputName() const;

  // The watched window: its copy command for one slide, and what it does
  // when the recording ends (uncheck its menu item).
  std::function<void()> WatchedSlide;
  std::function<void()> OnStopped;
  // True while the watched window offers whole-screen slides (its movie
  // item is checked); "total screen" is enabled only then.
  std::function<bool()> WholeScreenOffered;
  void FormActivate();

  QToolButton *MPEGRecord = nullptr, *MPEGPlay = nullptr, *MPEGPause = nullptr, *MPEGStop = nullptr;
  QLabel *MPEGFileNameLabel = nullptr, *MPEGActSlideLabel = nullptr, *Label1 = nullptr, *Label2 = nullptr;
  QLineEdit* MPEGFileNameEdit = nullptr;
  // "24 Hz", "12 Hz", "8 Hz", "4 Hz", "2 Hz", "1 Hz".
  QRadioButton* MPEGFrequency[6] = {};
  QSpinBox* MPEGActSlide = nullptr;
  QSlider* tbQuant = nullptr;
  QCheckBox *MJPEGOnly = nullptr, *MPEGTotalScreen = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

private:
  void SetIdle();
  // Ends the stream and puts the movie in place.
  void FinishFile();
  void StopWithMessage(const std::string& message);
  int KeepCount() const;
  std::unique_ptr<TMpeg> actMpg_;
  std::unique_ptr<platform::TBinaryFile> out_;
  std::string target_, scratch_;
};

// A window's "create mpeg file" item. Ticked, it shows the movie window
// (made on first use as a child of `owner`; `slide` copies one picture of
// the owner, `stopped` runs after the item is unticked at the recording's
// end); unticked, it stops a running recording or closes the movie window.
// Gives back the movie window.
TCreateMPEGFile* ToggleMovieRecording(TCreateMPEGFile* window, QWidget* owner, QAction* item,
                                      std::function<void()> slide, std::function<void()> stopped = {});
// One slide of a running recording for a ticked item: the whole screen with
// "total screen", else the owner's `view`.
void RecordMovieSlide(TCreateMPEGFile* window, const QAction* item, const std::function<QImage()>& view);
