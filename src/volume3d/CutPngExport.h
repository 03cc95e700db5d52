// The shown cut of the 3D window written as a PNG picture into the
// project's ASCII folder, with the colour bar beside it when it is shown.
#pragma once
#include <string>

class TImage;

struct TCutPngExport {
  const TImage* Image = nullptr;
  // The colour bar is drawn into its image (titled "AMPLITUDE") and set to
  // the right of the cut, vertically centred, 20 pixels apart.
  bool ShowColorBars = false;
  TImage* ColorBarImage = nullptr;
  std::string Volume3DFileName;
  // The caption of the cut ("x: 12.5" say).
  std::string ActualCutName;
  std::string ProjectDirectory;
};

// <project>/ASCII/<FILE>_<cut>.png: the volume file's name without
// extension in upper case and the cut's caption with ",", ".", "/" and ":"
// made "_".
std::string CutPngFileName(const TCutPngExport& e);
// Writes it and returns its name; a picture that could not be written is
// reported ("error during writing image file <name>") and gives "".
std::string ExportActualCutToPng(const TCutPngExport& e);
