// "create interval vel.rasterfile" of the velocity-analysis window: the 1D
// models of several CMPs become a layered 2D model in the modelling window
// (its "load 1D-models", "create 2D-model from 1D-models", horizontal
// extrapolation), which rasters the P velocity into ROHDATA/<name>.DAT;
// the raster is then shown in the analysis image.
#include "windows/velocity/KorNmoForm.h"

#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "graphics/PlotChecks.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "modelling/ModelRecord.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "velocity/AnalysisModel.h"
#include "velocity/ModelFiles.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/shell/MainWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

void TKorNmoForm::Create2DLayerRasterFileClick() {
  auto& m = AnalysisModel;
  const TKeptForRaster kept = KeepForRaster();
  // The raster describes itself in the header globals: the ensemble's
  // header comes back at the end.
  const THeaderGlobals primary = Header;

  if (Windows.ModellingForm && Windows.ModellingForm->isVisible()) Windows.ModellingForm->close();
  if (!Windows.ModellingForm) Windows.ModellingForm = new TModellingForm(Windows.KorvexWin);
  TModellingForm* modelling = Windows.ModellingForm;
  modelling->show();
  modelling->ShowModelTable();
  Modelling.ModelFileName = platform::QStringToAnsi(TwoDRasterFileEdit->text().trimmed());
  EnsureModelData().WaveCode = 10;
  TModellingEditor* editor = ModellingEditor(modelling);
  editor->load1Dmodels1Click();
  const std::vector<std::string> chosen = editor->OneDModelFiles;
  std::string raster;
  if (!chosen.empty()) {
    const auto general = [](double v) { return platform::AnsiToQString(platform::FormatGeneral(v, 7)); };
    modelling->XMinEdit->setText(general(m.Model2DExtent[0]));
    modelling->XMaxEdit->setText(general(m.Model2DExtent[1]));
    modelling->ZMinEdit->setText(general(m.Model2DExtent[2]));
    modelling->ZMaxEdit->setText(general(m.Model2DExtent[3]));
    modelling->TakeOverPanelValues();
    editor->create2Dmodelfrom1Dmodels1Click();
    modelling->ResetPlotButtonClick();
    editor->ExtrapolateButtonClick(1);
    TModellingRasterCommands* commands = modelling->RasterCommands;
    const std::string before = commands->AdditionalRasterFileName;
    commands->AdditionalRasterFileName.clear();
    commands->FillButton->setChecked(true);
    HeaderState.SavedTraces = m.RasterPointCounts[0];
    HeaderState.SavedSamples = m.RasterPointCounts[1];
    commands->FillButtonClick(TModellingRasterCommands::TFillSender::LayerShowExport);
    raster = commands->AdditionalRasterFileName;
    if (raster.empty()) commands->AdditionalRasterFileName = before;
    // A radar ensemble's raster: depth in the distance unit, velocities in
    // m/ns as its values.
    if (!raster.empty() && primary.TimeDimension == "ns") {
      Header.ParameterFileName = raster.substr(0, raster.size() - 3) + "PAR";
      Header.TimeDimension = Header.DistanceDimension;
      Header.ValueDimension = "v [m/ns]";
      WriteFileHeaderRecord(true);
    }
    if (!raster.empty() && GenerateCoreFile->isChecked()) WriteModelCoreFile(Modelling.ModelFileName, chosen);
  }
  modelling->close();
  Header = primary;
  if (!raster.empty()) {
    Header.DataFileNames[7] = raster;
    bool failed = false;
    CheckPlotParameters(failed, Header.DataFileNames[7], 7);
    if (!failed) {
      Header.PlotMode = "Pointmode";
      Header.ShowWiggleInPointMode = false;
      ArrangeImages();
      if (AnalysisImage.Width() > 0) PlotAnalysisImage(7, AnalysisImage, &AnalysisImageWork);
    }
  }
  RestoreAfterRaster(kept);
}
