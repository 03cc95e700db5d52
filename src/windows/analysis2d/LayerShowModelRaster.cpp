#include "windows/analysis2d/LayerShowModelRaster.h"

#include "datafile/FileHeader.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "modelling/ModelRecord.h"
#include "platform/FloatText.h"
#include "platform/QtValues.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/WindowRegistry.h"

#include <QLineEdit>
#include <QToolButton>

void RasterLayerShowModelInModelling(const QObject* sender, const std::string& modelFile, bool extrapolate, int w,
                                     const std::function<void()>& restoreHeader) {
  const bool radar = Header.TimeDimension == "ns";
  if (Windows.ModellingForm) {
    Windows.ModellingForm->close();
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
  raster->AdditionalRasterFileName.clear();
  raster->FillButton->setChecked(true);
  raster->FillButtonClick(TModellingRasterCommands::TFillSender::LayerShowExport);
  const std::string rasterFile = raster->AdditionalRasterFileName;
  if (rasterFile.empty()) raster->AdditionalRasterFileName = before;
  if (!rasterFile.empty() && radar) {
    Header.ParameterFileName = rasterFile.substr(0, rasterFile.size() - 3) + "PAR";
    Header.TimeDimension = Header.DistanceDimension;
    Header.ValueDimension = "v [m/ns]";
    WriteFileHeaderRecord(true);
  }
  restoreHeader();
  modelling->close();
}
