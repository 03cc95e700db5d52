/*
 * Supplies the 3D window with what it shows and reads apart from the cuts: its palette, the texts
 * of the palette box and amplitude edit, a question about the point-mode scale and the header of a
 * chosen file. The functions do not call each other; they meet only in globals such as Header,
 * PlotSettings and Palettes. ReadListed3DFileHeader replaces the contents of Header for whoever
 * uses it next.
 */
#include "volume3d/CutViewSettings.h"

#include "datafile/FileHeader.h"
#include "graphics/DIBSurface.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/Palettes.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"

#include <algorithm>

void Create3DAppPalette(std::unique_ptr<TPalette>& palette, std::int32_t /*code*/, TDIBSurface* surface) {
  palette = std::make_unique<TPalette>();
  auto& entries = palette->LogPalette.palPalEntry;
  // The system colours go in first as a base; the loops below overwrite 0 to 245, which leaves
  // them in 246 to 255.
  entries = SystemPaletteEntries();
  // Entries 0..9 are the fixed colours of the cut views: white but for the
  // black of entry 1 (the frame and the axes).
  for (int i = 0; i <= 9; ++i) entries[static_cast<std::size_t>(i)] = TPaletteEntry{255, 255, 255, PC_RESERVED};
  entries[1] = TPaletteEntry{0, 0, 0, PC_RESERVED};
  for (int i = 10; i <= 245; ++i)
    entries[static_cast<std::size_t>(i)] =
        TPaletteEntry{PaletteRed(i - 10), PaletteGreen(i - 10), PaletteBlue(i - 10), PC_RESERVED};
  if (surface != nullptr) surface->SetPalette(palette->LogPalette);
}

T3DPaletteAndScale ActualizePaletteAndAmplitudeScale(bool fromAutoScaleBox) {
  T3DPaletteAndScale shown;
  if (!fromAutoScaleBox) {
    shown.PaletteListFilled = true;
    const std::int32_t count = std::clamp(Palettes.PaletteCount, 0, kMaxColorPalettes);
    // Palettes are counted from 1; slot 0 is not listed.
    for (std::int32_t i = 1; i <= count; ++i)
      shown.PaletteNames.push_back(Palettes.ColorPalettes[static_cast<std::size_t>(i)].Name);
    const std::int32_t index = Palettes.ColorPaletteIndex;
    if (index >= 1 && index <= kMaxColorPalettes)
      shown.PaletteText = Palettes.ColorPalettes[static_cast<std::size_t>(index)].Name;
  }
  const bool normalised = PlotSettings.TraceNormalize;
  double scale = 0;
  if (Header.PlotMode == "Wigglemode")
    scale = normalised ? static_cast<double>(Header.WiggleScaleNorm) : static_cast<double>(Header.WiggleScale);
  else
    scale = normalised ? static_cast<double>(PlotSettings.PlotScaleNorm) : static_cast<double>(Header.PlotScale);
  shown.AmplitudeScaleText = platform::FormatGeneral(scale, 7);
  return shown;
}

void CheckPointmodeScaleSetting() {
  if (!PointmodeScaleQuestionPending) return;
  // Cleared before the mode is looked at: a first call without the pixel scale uses up the
  // question for this run too.
  PointmodeScaleQuestionPending = false;
  if (!PlotSettings.PixelsPerTraceMode) return;
  if (platform::AskYesNo("Pointmode scale not set to XYScaledPlot mode - do you wish to reset the pointmode scale?"))
    SetPointmodeScaleFlags(0);
}

bool ReadListed3DFileHeader(const std::vector<std::string>& listedFiles, std::int32_t listIndex,
                            std::int32_t decodeMode, std::string& inputDataFileName) {
  if (listIndex < 1 || static_cast<std::size_t>(listIndex) > listedFiles.size()) return false;
  const std::string& name = listedFiles[static_cast<std::size_t>(listIndex - 1)];
  if (name.empty()) return false;
  // The caller's name changes before the header is read, so it already names the new file when the
  // read fails and false comes back.
  inputDataFileName = name;
  Header.ParameterFileName = ParameterFileNameOf(name);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, decodeMode, 3);
  return !Header.HeaderReadFailed;
}
