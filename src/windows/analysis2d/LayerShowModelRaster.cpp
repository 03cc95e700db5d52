/*
 * Asks how a layer show is to be exported and rasters the exported model in a modelling window.
 * The choices come back in a struct, but the raster size travels through HeaderState, so the
 * dialog has to be answered before the raster is made. The raster run works a new modelling window
 * through its own click handlers, in the order load, range, extrapolate, fill. It shares the
 * global Header with the caller, who gets it back through restoreHeader.
 */
#include "windows/analysis2d/LayerShowModelRaster.h"

#include "datafile/FileHeader.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "modelling/ModelRecord.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/shell/InputQueryForm.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/WindowRegistry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>

#include <cctype>

void RasterLayerShowModelInModelling(const QObject* sender, const std::string& modelFile, bool extrapolate, int w,
                                     const std::function<void()>& restoreHeader) {
  // Taken before the modelling steps and before TimeDimension is overwritten below.
  const bool radar = Header.TimeDimension == "ns";
  if (Windows.ModellingForm) {
    Windows.ModellingForm->close();
    // Closing alone need not free the window. The pointer is read again after the close, and
    // deleting null does nothing.
    delete Windows.ModellingForm.data();
  }
  Windows.ModellingForm = new TModellingForm(Windows.KorvexWin);
  TModellingForm* modelling = Windows.ModellingForm;
  modelling->show();
  modelling->ShowModelTable();
  Modelling.ModelFileName = modelFile;
  // Velocities of the layer show stay velocities: the reader turns small
  // values into permittivities only for radar models.
  EnsureModelData().WaveCode = 10;
  TModellingEditor* editor = ModellingEditor(modelling);
  editor->loadfromASCII1Click(sender);
  // The model spans what the window shows.
  const auto& d = DisplayWindows;
  const auto i = static_cast<std::size_t>(w);
  auto general = [](double v) { return platform::AnsiToQString(platform::FormatGeneral(v, 7)); };
  modelling->XMinEdit->setText(general(d.WindowDistanceStart[i]));
  modelling->XMaxEdit->setText(general(d.WindowDistanceEnd[i]));
  modelling->ZMinEdit->setText(general(d.WindowTimeStart[i]));
  modelling->ZMaxEdit->setText(general(d.WindowTimeEnd[i]));
  modelling->ResetPlotButtonClick();
  if (extrapolate) editor->ExtrapolateButtonClick(1);
  TModellingRasterCommands* raster = modelling->RasterCommands;
  const std::string before = raster->AdditionalRasterFileName;
  // Emptied so that a name found after the fill can only come from this run; without a new raster
  // the earlier name is put back.
  raster->AdditionalRasterFileName.clear();
  raster->FillButton->setChecked(true);
  raster->FillButtonClick(TModellingRasterCommands::TFillSender::LayerShowExport);
  const std::string rasterFile = raster->AdditionalRasterFileName;
  if (rasterFile.empty()) raster->AdditionalRasterFileName = before;
  if (!rasterFile.empty() && radar) {
    // Replaces the last three characters, so the raster's extension must have three: "LAYER.DAT"
    // becomes "LAYER.PAR".
    Header.ParameterFileName = rasterFile.substr(0, rasterFile.size() - 3) + "PAR";
    Header.TimeDimension = Header.DistanceDimension;
    Header.ValueDimension = "v [m/ns]";
    WriteFileHeaderRecord(true);
  }
  // Runs whether or not a raster was made.
  restoreHeader();
  modelling->close();
}

TLayerShowExportAnswer AskLayerShowExport(QWidget* parent, const std::string& layerShowFile,
                                          const std::string& suffix) {
  auto* form = new TInputQueryForm(parent);
  std::string name = platform::ChangeFileExt(platform::ExtractFileName(layerShowFile), "");
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // letters beyond ASCII can give. The suffix is added later and keeps its case.
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  form->ExportLayerShowFileNameEdit->setText(platform::AnsiToQString(name + suffix));
  form->ExportLayerShowXRasterEdit->setValue(Header.TraceCount);
  form->ExportLayerShowYRasterEdit->setValue(Header.SamplesPerTrace);
  form->ExportLayerShow->show();
  // The flag is global, so it is cleared before the run, lest an earlier start count for this one,
  // and again once it has been read.
  InputQuery.ExportLayerShowStarted = false;
  // Deleted once below; a query taken away with its owner during its run
  // was not started.
  const QPointer<TInputQueryForm> alive(form);
  form->ShowModal();
  TLayerShowExportAnswer a;
  // The form's controls are gone with it, so the default answer goes back, with Started false.
  if (!alive) {
    InputQuery.ExportLayerShowStarted = false;
    return a;
  }
  a.Started = InputQuery.ExportLayerShowStarted;
  InputQuery.ExportLayerShowStarted = false;
  // The fields are filled after a cancelled query too; callers have to look at Started first.
  a.ModelName = platform::QStringToAnsi(form->ExportLayerShowFileNameEdit->text());
  a.Raster = form->ExportLayerShowKorvexwFile->isChecked();
  a.Extrapolate = form->ExportLayerShowHorizontalExtrapolation->isChecked();
  a.PinchingOut = form->ExportLayerShowPinchedOutLayers->isChecked();
  a.DefaultVelocity = form->ExportLayerUseDefaultVelocity->isChecked();
  // The raster of the modelling window has the size asked for here.
  if (a.Started) {
    HeaderState.SavedTraces = form->ExportLayerShowXRasterEdit->value();
    HeaderState.SavedSamples = form->ExportLayerShowYRasterEdit->value();
  }
  delete form;
  return a;
}
