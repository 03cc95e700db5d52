// What the 3D window shows of the plot settings and reads of its file list:
// the window's 256-entry palette, the palette box with the amplitude scale,
// the one question per run about the point-mode scale, and the header of a
// listed 3D file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDIBSurface;
class TPalette;

// The 3D window's palette: entries 0 and 2..9 white, 1 black, 10..245 the
// active colour tables (entry c + 10 = element c), 246..255 the system
// colours; flags 1 on entries 0..245. The surface, when given, takes it.
// code is not used.
void Create3DAppPalette(std::unique_ptr<TPalette>& palette, std::int32_t code, TDIBSurface* surface = nullptr);

// The palette box and the amplitude-scale edit of the 3D window.
struct T3DPaletteAndScale {
  // Filled unless the call came from the plot options' automatic scale.
  bool PaletteListFilled = false;
  std::vector<std::string> PaletteNames;
  // The active palette's name; empty when its index is outside 1..50.
  std::string PaletteText;
  // Wiggle mode: WiggleScaleNorm (normalised traces) or WiggleScale; point
  // mode: PlotScaleNorm or PlotScale; general format with 7 digits.
  std::string AmplitudeScaleText;
};
T3DPaletteAndScale ActualizePaletteAndAmplitudeScale(bool fromAutoScaleBox);

// True until the first call of CheckPointmodeScaleSetting in this run.
inline bool PointmodeScaleQuestionPending = true;
// Once per run: with the pixel scale of point mode set, asks whether to
// go back to the scale of the window ("XYScaledPlot"), and does so on Yes.
void CheckPointmodeScaleSetting();

// The header of entry listIndex (1-based) of the list of chosen 3D files
// into the header globals with decodeMode: inputDataFileName becomes the
// entry, ParameterFileName and FourthParameterFileName its parameter file.
// An index outside the list or an empty entry reads nothing and returns
// false; so does a header that could not be read (HeaderReadFailed).
bool ReadListed3DFileHeader(const std::vector<std::string>& listedFiles, std::int32_t listIndex,
                            std::int32_t decodeMode, std::string& inputDataFileName);
