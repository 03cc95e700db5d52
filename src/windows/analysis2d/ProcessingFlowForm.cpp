/*
 * Shows the processing history held in the global ProcessingFlowViewer and passes the button
 * clicks on to its functions. Those functions work on the global state and not on the form, so
 * SyncFromState copies the lines into the list after each of them. RunProcessingFlowViewer reads
 * the line's header, builds the form, activates the viewer and runs the form modally. The
 * constructor resets the state and sets a hook that points to the form, so activation must follow
 * it and the hook must be removed after the run.
 */
#include "windows/analysis2d/ProcessingFlowForm.h"

#include "analysis2d/ProcessingFlowViewer.h"
#include "datafile/FileHeader.h"
#include "model/HeaderGlobals.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/OwnedModalRun.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TProcFlow1Form* TProcFlow1Form::Current = nullptr;

TProcFlow1Form::TProcFlow1Form(QWidget* parent) : TShellForm("ProcFlow1Form", "Processing flow", parent) {
  setWindowFlag(Qt::Tool);
  ProcessingFlowViewer.Lines.assign(22, "");
  ProcessingFlowViewer.Lines[0] = "file: ";
  auto* column = new QVBoxLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  column->addWidget(ListBox1);
  ControlPanel = new QGroupBox("ControlPanel", this);
  ControlPanel->setObjectName("ControlPanel");
  column->addWidget(ControlPanel);
  auto* row = new QHBoxLayout(ControlPanel);
  // Takes the member pointer by reference, so the new button is stored in the form; the order of
  // the calls is the order in the row.
  const auto button = [&](QPushButton*& b, const char* name, const char* caption) {
    b = new QPushButton(caption, ControlPanel);
    b->setObjectName(name);
    row->addWidget(b);
  };
  button(SaveButton, "SaveButton", "save to pfl");
  button(ResetButton, "ResetButton", "reset");
  button(ExportToAscii, "ExportToAscii", "export to Ascii");
  ExportToAsciiSeveralFiles = new QCheckBox("several files", ControlPanel);
  ExportToAsciiSeveralFiles->setObjectName("ExportToAsciiSeveralFiles");
  row->addWidget(ExportToAsciiSeveralFiles);
  button(CloseButton, "CloseButton", "close");
  // The handlers are plain functions without a form, so the list is refreshed here once they
  // return.
  const auto act = [this](QPushButton* b, void (*handler)()) {
    connect(b, &QPushButton::clicked, this, [this, handler] {
      handler();
      SyncFromState();
    });
  };
  act(SaveButton, ProcessingFlowSaveClick);
  act(ResetButton, ProcessingFlowResetClick);
  act(ExportToAscii, ProcessingFlowExportClick);
  connect(ExportToAsciiSeveralFiles, &QCheckBox::toggled, this,
          [](bool on) { ProcessingFlowViewer.SeveralFiles = on; });
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
  // Matches the new check box, which starts unchecked and so sends no toggled signal.
  ProcessingFlowViewer.SeveralFiles = false;
  ProcessingFlowViewerHooks.ExecuteOpenFileDialog = [this] {
    TProcessingFlowViewerState& v = ProcessingFlowViewer;
    QFileDialog dialog(this, "open", platform::PathToQString(v.DialogInitialDir));
    dialog.setNameFilters(platform::FileDialogNameFilters(v.DialogFilter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    // The files are added to what ChosenFiles already holds; a cancelled dialog leaves it as it
    // was.
    for (const QString& f : dialog.selectedFiles())
      v.ChosenFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  };
  resize(720, 560);
  SyncFromState();
}

void TProcFlow1Form::SyncFromState() {
  ListBox1->clear();
  for (const std::string& line : ProcessingFlowViewer.Lines)
    ListBox1->addItem(platform::AnsiToQString(line));
}

void TProcFlow1Form::showEvent(QShowEvent* event) {
  // Must come before the list is filled, so that the list shows the lines as activation left them.
  ProcessingFlowViewerActivate();
  SyncFromState();
  TShellForm::showEvent(event);
}

void RunProcessingFlowViewer(QWidget* parent) {
  // The name has to be set before the header is read, as it selects the primary line's parameter
  // file.
  Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 1, 0);
  auto* form = new TProcFlow1Form(parent);
  TProcFlow1Form::Current = form;
  ProcessingFlowViewerActivate();
  form->SyncFromState();
  platform::RunOwnedModal("ProcFlow1Form", form, [] { TProcFlow1Form::Current = nullptr; });
  // Cleared here as well as in the callback, so that Current does not outlast the run.
  TProcFlow1Form::Current = nullptr;
  // Drops the file dialog hook, which holds a pointer to the form that has just been run.
  ProcessingFlowViewerHooks = TProcessingFlowViewerHooks{};
}
