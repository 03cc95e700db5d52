/*
 * Records a program window, or the whole screen, slide by slide into an MPEG file. The host calls
 * `ToggleMovieRecording` to show or end the dialog and `RecordMovieSlide` whenever a new picture
 * is due; the latter hands the picture to `AddSlide`, which feeds the encoder. The Record and Play
 * buttons are themselves the state: Record with an open file means recording, Play decides whether
 * a slide is stored. Bytes go to a scratch file, and `FinishFile` turns it into the named movie
 * once the encoder and the file have closed without error.
 */
#include "windows/exchange/MovieRecordingForm.h"

#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/SafeRewrite.h"
#include "platform/widgets/FormHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

template <class W> W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

QToolButton* SpeedButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(true);
  return b;
}

// The `error_code` overload keeps a missing or locked file from throwing, so cleanup can go on.
void RemoveQuietly(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

} // namespace

TCreateMPEGFile::TCreateMPEGFile(QWidget* parent) : TShellForm("CreateMPEGFile", "CreateMPEGFile", parent) {
  setModal(false);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QGridLayout(this);
  auto* buttons = new QHBoxLayout;
  MPEGRecord =
      SpeedButton(this, "MPEGRecord", "record", "if activated the recording of the MPEG-file is started");
  MPEGPlay =
      SpeedButton(this, "MPEGPlay", "play", "if activated each new slide will be added to the MPEG-movie");
  MPEGPause = SpeedButton(this, "MPEGPause", "pause", "if activated the recording is interrupted");
  MPEGStop = SpeedButton(this, "MPEGStop", "stop", "stops the recording and closes the MPEG-file");
  for (QToolButton* b : {MPEGRecord, MPEGPlay, MPEGPause, MPEGStop})
    buttons->addWidget(b);
  layout->addLayout(buttons, 0, 0, 1, 2);
  MPEGFileNameLabel = Named(new QLabel("filename: ", this), "MPEGFileNameLabel");
  MPEGFileNameEdit = Named(new QLineEdit(this), "MPEGFileNameEdit");
  MPEGFileNameEdit->setToolTip("enter the filename of the MPEG-file without extension");
  layout->addWidget(MPEGFileNameLabel, 1, 0);
  layout->addWidget(MPEGFileNameEdit, 1, 1);
  auto* frequency = Named(new QGroupBox("frequency", this), "MPEGFrequencyGroup");
  frequency->setToolTip("enter the frequency for the movie");
  auto* fl = new QGridLayout(frequency);
  // The order must match `kMovieKeepCounts`, because `KeepCount` uses the index of the checked
  // button in that table.
  const char* items[] = {"24 Hz", "12 Hz", "8 Hz", "4 Hz", "2 Hz", "1 Hz"};
  for (int i = 0; i < 6; ++i) {
    MPEGFrequency[i] = new QRadioButton(items[i], frequency);
    MPEGFrequency[i]->setObjectName(QString("MPEGFrequency%1").arg(i));
    fl->addWidget(MPEGFrequency[i], i / 2, i % 2);
  }
  MPEGFrequency[2]->setChecked(true);
  layout->addWidget(frequency, 2, 0, 1, 2);
  MPEGActSlideLabel = Named(new QLabel("act slide: ", this), "MPEGActSlideLabel");
  MPEGActSlide = Named(new QSpinBox(this), "MPEGActSlide");
  // Serves as the slide counter: `AddSlide` reads it to choose the picture type and
  // `MPEGStopClick` sets it back to 0.
  MPEGActSlide->setReadOnly(true);
  MPEGActSlide->setRange(0, 1000000);
  layout->addWidget(MPEGActSlideLabel, 3, 0);
  layout->addWidget(MPEGActSlide, 3, 1);
  Label1 = Named(new QLabel("quality", this), "Label1");
  tbQuant = Named(new QSlider(Qt::Horizontal, this), "tbQuant");
  // The position is an index into `kMovieQuantizers`, so the range must stay within that table. It
  // is read only when the encoder is opened; moving the slider later does not affect the running
  // movie.
  tbQuant->setRange(0, 7);
  tbQuant->setValue(1);
  tbQuant->setToolTip("allows to either increase the quality or to increase the compression ");
  layout->addWidget(Label1, 4, 0);
  layout->addWidget(tbQuant, 4, 1);
  Label2 = Named(new QLabel("compr.", this), "Label2");
  MJPEGOnly = Named(new QCheckBox("MJPEG", this), "MJPEGOnly");
  MJPEGOnly->setChecked(true);
  MJPEGOnly->setToolTip(
      "if deactivated an additonal encoding is used resulting in about 50 % higher compression");
  layout->addWidget(Label2, 5, 0);
  layout->addWidget(MJPEGOnly, 5, 1);
  MPEGTotalScreen = Named(new QCheckBox("total screen", this), "MPEGTotalScreen");
  layout->addWidget(MPEGTotalScreen, 6, 0, 1, 2);
  connect(MPEGRecord, &QToolButton::clicked, this, [this] { MPEGRecordClick(); });
  connect(MPEGStop, &QToolButton::clicked, this, [this] { MPEGStopClick(); });
  connect(MPEGPlay, &QToolButton::clicked, this, [this] { MPEGPlayClick(); });
  connect(MPEGPause, &QToolButton::clicked, this, [this] { MPEGPauseClick(); });
  SetIdle();
}

TCreateMPEGFile::~TCreateMPEGFile() {
  // A window that goes while recording still leaves a complete movie; the
  // watched window may be going too, so it is not called.
  FinishFile();
}

// Runs on show, on activation and from `ToggleMovieRecording`, so the whole-screen choice follows
// the host's present answer. Without a callback it is disabled.
void TCreateMPEGFile::FormActivate() {
  MPEGTotalScreen->setEnabled(WholeScreenOffered && WholeScreenOffered());
}

void TCreateMPEGFile::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  FormActivate();
}

bool TCreateMPEGFile::event(QEvent* event) {
  if (platform::BecameActive(event, this)) FormActivate();
  return TShellForm::event(event);
}

// Both parts are needed: the button is already down while `MPEGRecordClick` is still opening the
// file.
bool TCreateMPEGFile::Recording() const { return MPEGRecord->isChecked() && out_ != nullptr; }
bool TCreateMPEGFile::Playing() const { return MPEGPlay->isChecked(); }
int TCreateMPEGFile::ActSlide() const { return MPEGActSlide->value(); }

std::string TCreateMPEGFile::OutputName() const {
  return Settings.ProjectDirectory + "/" + platform::QStringToPath(MPEGFileNameEdit->text()) + ".mpg";
}

int TCreateMPEGFile::KeepCount() const {
  for (int i = 0; i < 6; ++i)
    if (MPEGFrequency[i]->isChecked()) return kMovieKeepCounts[i];
  return kMovieKeepCounts[2];
}

// `setChecked` does not emit `clicked`, so releasing the buttons here does not run their handlers
// again. Record stays enabled as the only way to start.
void TCreateMPEGFile::SetIdle() {
  for (QToolButton* b : {MPEGRecord, MPEGPlay, MPEGPause, MPEGStop})
    b->setChecked(false);
  for (QToolButton* b : {MPEGPlay, MPEGPause, MPEGStop})
    b->setEnabled(false);
}

// Pads the picture with white at the right and bottom until both sides are multiples of 16. A
// picture of 801 x 600 becomes 816 x 608, while a width of 800 stays as it is.
QImage TCreateMPEGFile::MovieFrame(const QImage& picture) {
  const auto grown = [](int v) { return v % 16 == 0 ? v : (v / 16 + 1) * 16; };
  QImage frame(grown(picture.width()), grown(picture.height()), QImage::Format_RGB32);
  frame.fill(Qt::white);
  QPainter painter(&frame);
  painter.drawImage(0, 0, picture);
  return frame;
}

void TCreateMPEGFile::MPEGRecordClick() {
  // `clicked` arrives after the button has toggled, so an unchecked Record means the user released
  // it to end the movie.
  if (!MPEGRecord->isChecked()) {
    MPEGStopClick();
    return;
  }
  if (MPEGFileNameEdit->text().isEmpty()) {
    MPEGRecord->setChecked(false);
    return;
  }
  // The name is fixed here; editing the file name during recording does not change where the movie
  // ends up.
  target_ = OutputName();
  scratch_ = platform::UniqueScratchName(target_);
  out_ = std::make_unique<platform::TBinaryFile>(scratch_);
  if (!out_->Create(1)) {
    out_.reset();
    MPEGRecord->setChecked(false);
    platform::ShowError("error during opening outputfile " + target_);
    return;
  }
  for (QToolButton* b : {MPEGPlay, MPEGPause, MPEGStop})
    b->setEnabled(true);
  actMpg_ = std::make_unique<TMpeg>();
  if (!WatchedSlide) return;
  // The first call opens the writer with the window's picture size, the
  // second is the first slide.
  WatchedSlide();
  // The first call can fail in the encoder and stop the recording; Play must then stay released.
  if (!Recording()) return;
  MPEGPlay->setChecked(true);
  WatchedSlide();
}

bool TCreateMPEGFile::AddSlide(const QImage& picture) {
  if (!Recording() || !actMpg_) return false;
  const QImage frame = MovieFrame(picture);
  try {
    // While Play is up a slide is not stored. It only opens the encoder if needed, which fixes the
    // frame size, so slides during a pause are dropped and still return true.
    if (!Playing()) {
      if (!actMpg_->IsOpen())
        actMpg_->Open(frame.width(), frame.height(), kMovieQuantizers[tbQuant->value()], 2000,
                      TBaseFrequency::bf24hz, [this](const std::string& bytes) {
                        return out_ &&
                               out_->WriteBytes(bytes.data(), static_cast<std::int64_t>(bytes.size()));
                      });
      return true;
    }
    bool error = false;
    const int slide = MPEGActSlide->value();
    if (slide % 10 != 0 && !MJPEGOnly->isChecked())
      actMpg_->AddPImage(frame, error);
    else
      actMpg_->AddIImage(frame, error);
    MPEGActSlide->setValue(slide + 1);
    if (error) {
      MPEGStopClick();
      return false;
    }
    // The frequency is read for each slide, so changing it during recording acts from the next
    // slide on.
    actMpg_->Keep(KeepCount());
    if (actMpg_->WriteFailed()) {
      StopWithMessage("error during writing " + target_);
      return false;
    }
  } catch (const std::exception& e) {
    StopWithMessage(e.what());
    return false;
  }
  return true;
}

void TCreateMPEGFile::StopWithMessage(const std::string& message) {
  platform::ShowError(message);
  MPEGStopClick();
}

// Shared by Stop and the destructor. A repeated call finds `out_` empty and does nothing more to
// the file.
void TCreateMPEGFile::FinishFile() {
  // Nothing to end when no file was ever opened.
  if (out_) {
    // The encoder writes through `out_`, so it must be closed before the file. One that was never
    // opened counts as written.
    const bool written = actMpg_ && actMpg_->IsOpen() ? actMpg_->Close() : true;
    out_->Close();
    // The commit is reached only if the encoder and the file report no error; otherwise the
    // scratch file is removed and the target is not replaced from it.
    const bool ok = written && out_->IOResult() == 0 && platform::CommitScratchFile(scratch_, target_);
    // Released before the message, so `Recording()` is already false while it is shown.
    out_.reset();
    if (!ok) {
      RemoveQuietly(scratch_);
      platform::ShowError("error during writing " + target_);
    }
  }
  actMpg_.reset();
}

// The file is finished before the host is told, so `OnStopped` runs when the movie is already in
// place or has failed.
void TCreateMPEGFile::MPEGStopClick() {
  FinishFile();
  MPEGActSlide->setValue(0);
  SetIdle();
  if (OnStopped) OnStopped();
  close();
}

// A second click on Play releases it, which drops slides just as Pause does.
void TCreateMPEGFile::MPEGPlayClick() {
  if (!MPEGRecord->isChecked()) {
    MPEGPlay->setChecked(false);
    return;
  }
  MPEGPause->setChecked(false);
}

void TCreateMPEGFile::MPEGPauseClick() {
  // Pause and Play are one group: pausing releases Play.
  MPEGPlay->setChecked(false);
}

TCreateMPEGFile* ToggleMovieRecording(TCreateMPEGFile* window, QWidget* owner, QAction* item,
                                      std::function<void()> slide, std::function<void()> stopped) {
  if (item->isChecked()) {
    // The callbacks are taken only when the window is created; on later calls `slide` and
    // `stopped` are ignored. The caller must keep the returned pointer and pass it in again.
    if (!window) {
      window = new TCreateMPEGFile(owner);
      window->WatchedSlide = std::move(slide);
      // The window may outlive the menu item; the guarded pointer then becomes null and the
      // callbacks do nothing.
      QPointer<QAction> guard = item;
      window->WholeScreenOffered = [guard] { return guard && guard->isChecked(); };
      window->OnStopped = [guard, stopped = std::move(stopped)] {
        if (!guard) return;
        guard->setChecked(false);
        if (stopped) stopped();
      };
    }
    window->show();
    window->FormActivate();
    return window;
  }
  if (!window) return window;
  // Switching the item off during a recording goes through Stop, which finishes the movie and also
  // closes the window.
  if (window->MPEGRecord->isChecked())
    window->MPEGStopClick();
  else
    window->close();
  return window;
}

void RecordMovieSlide(TCreateMPEGFile* window, const QAction* item, const std::function<QImage()>& view) {
  // Checked before a picture is taken, so no screen grab or `view` call is made when nothing is
  // recorded.
  if (!window || !item->isChecked() || !window->Recording()) return;
  QImage picture;
  if (window->MPEGTotalScreen->isChecked()) {
    // Nothing where the platform gives no picture of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) picture = screen->grabWindow(0).toImage();
  } else {
    picture = view();
  }
  if (picture.isNull()) return;
  window->AddSlide(picture.convertToFormat(QImage::Format_RGB32));
}
