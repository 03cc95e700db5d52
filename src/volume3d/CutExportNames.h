// Names and side files of the 3D window's exports: the export name of the
// shown cut, the world file that places a cut picture in a GIS, and the
// bands a print of the window is sent to the printer in.
#pragma once
#include <cstdint>
#include <string>

// The upper-case file name of the volume without folder and extension, "_"
// and the position text ("x: 12.5"), with ",", ".", "/" and ":" made "_".
// profileFile: the base is first cut so that base + "_" + text stays within
// 76 characters (the profile file names of the raw-data folder). The result
// is one name component: nothing typed or read can lead out of the folder.
std::string CutExportName(const std::string& volumeFileName, const std::string& positionText, bool profileFile);

// The cut a picture shows and the picture's size.
struct TCutWorldFile {
  std::int32_t CutWidthPoints = 0, CutHeightPoints = 0;
  double HorizontalIncrement = 1, VerticalIncrement = 1;
  // Coordinates of the first point and row of the cut.
  double XOrigin = 0, YOrigin = 0;
  std::int32_t BitmapWidth = 1, BitmapHeight = 1;
};
// The six lines of the world file (CR LF): pixel width, two rotations of
// 0, negative pixel height, then x and y of the upper-left pixel's centre.
std::string CutWorldFileText(const TCutWorldFile& w);

// The bands of a print: the view re-drawn at bitmap size (the printer size
// held to the largest bitmap), sent in band count strips.
struct TPrintBands {
  std::int32_t BitmapWidth = 0, BitmapHeight = 0;
  std::int32_t BandCount = 1, BitmapBandHeight = 0;
  std::int32_t PrinterWidth = 0, PrinterHeight = 0, PrinterBandHeight = 0;
  double XRatio = 1, YRatio = 1;
};
TPrintBands ComputePrintBands(std::int32_t printerWidth, std::int32_t printerHeight);

// The window file names of print block k (from 1) when files are printed
// `perBlock` at a time; names past the list are empty.
std::string PrintBlockFileName(const std::string* sortedNames, std::int32_t count, std::int32_t perBlock,
                               std::int32_t block, std::int32_t j);
std::int32_t PrintBlockCount(std::int32_t fileCount, std::int32_t perBlock);
