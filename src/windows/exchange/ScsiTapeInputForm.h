// The tape input window `TSCSITapeInput` ("SCSI-Tape Input"), opened by the
// import's start with the format "RADAN_TAPE": the user steps through the
// files of a tape (or of a tape image), reads headers and the directory,
// looks at files as a scrolling picture and saves chosen files as raw-data
// profiles. The tape is the device or image named in the window; while a
// tape command runs only "break" (and "cancel" of the loops) can be
// pressed, so no second command starts on a pending one.
#pragma once
#include "exchange/RadanTapeReader.h"
#include "platform/TapeTransport.h"
#include "windows/shell/WindowRegistry.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TSCSITapeInput : public TShellForm {
  Q_OBJECT
public:
  explicit TSCSITapeInput(QWidget* parent = nullptr);
  ~TSCSITapeInput() override;

  // Opens the tape named in TapeDeviceEdit (the drive, or a tape image).
  void FormShow();
  void FormClose();
  void RewindButtonClick();
  void LoadButtonClick();
  void UnloadButtonClick();
  void FilePlusButtonClick();
  void FileMinusButtonClick();
  void GoToFileButtonClick();
  void ReadHeaderButtonClick(QPushButton* sender);
  void ReadAllHeadersButtonClick();
  void ShowTapeClick();
  void SaveFilesClick();
  void ReadDirectoryClick();
  void BreakButtonClick();
  void OpenTapeButtonClick();
  void CopyToClipboardButtonClick();

  int TapeFilePosition = 0;
  // The transport for the name in TapeDeviceEdit (the st driver or an image).
  std::function<std::unique_ptr<platform::TTapeTransport>(const std::string&)> TapeTransportFor =
      platform::OpenTapeTransport;
  bool TapeOpened() const { return tape_ != nullptr && opened_; }
  // The tape image chosen by the last "TapeImageDialog".
  std::string ChosenTapeImage;

  QPlainTextEdit* Memo1 = nullptr;
  QLabel *Image1 = nullptr, *DeviceNameLabel = nullptr, *BlocksizeLabel = nullptr, *ScsiIDLabel = nullptr,
         *SCSIWaitLabel = nullptr, *TapeDeviceLabel = nullptr;
  QLineEdit *SCSIWaitEdit = nullptr, *GoToFileEdit = nullptr, *SaveFilesEdit = nullptr,
            *TapeDeviceEdit = nullptr;
  QPushButton *RewindButton = nullptr, *LoadButton = nullptr, *UnloadButton = nullptr,
              *FilePlusButton = nullptr, *FileMinusButton = nullptr, *GoToFileButton = nullptr,
              *ReadHeaderButton = nullptr, *ReadAllHeadersButton = nullptr, *ReadDirectory = nullptr,
              *ShowFile = nullptr, *ShowTape = nullptr, *SaveFile = nullptr, *SaveFiles = nullptr,
              *CancelButton = nullptr, *BreakButton = nullptr, *CopyToClipboardButton = nullptr,
              *CloseButton = nullptr, *OpenTapeButton = nullptr;
  QCheckBox *Fastread = nullptr, *OneHeaderForMulichannelData = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  class TBusy;
  void Pause();
  void GoToFile();
  void ShowPosition();
  void ListDirectoryEntry(int entry, bool& first);
  void Lines(const std::vector<std::string>& lines);
  void Line(const std::string& line);
  bool Stopped() const;
  TRadanTapeReader Reader();
  void PrepareDisplay(int totalSamples);
  void DrawColumn(int column, const std::vector<float>& samples);
  void SetBusy(bool busy);

  std::unique_ptr<platform::TTapeTransport> tape_;
  bool opened_ = false, readFailed_ = false, headerRead_ = false;
  // "Fastread" and "single header" as last set.
  bool fastread_ = false, singleHeader_ = false, cancelRequested_ = false;
  QImage picture_;
  int rows_ = 0, scroll_ = 0;
};

// Sets the import's hook that shows the window (created on first use,
// shown modally through the dialog facade).
void ConnectScsiTapeInput();
