// Read3DDataIntoRam: one 3D data set into a 16-bit volume. Reads a profile
// file whose traces run line after line (a new line where the ensemble
// number changes) or a VaveDov3u description (volume3d/VaveDov3u.h);
// measures the lines with the trace headers alone, checks the memory and the
// sizes (decimation or subdivision through the size dialog), converts every
// sample to 16 bits with load-time processing, makes a second volume match
// the first and leaves the volume state, axis description and cube ranges
// set. What it does to the window afterwards (view set-up, replot, boxes,
// the processing dialog's filters) goes through Read3DHooks; an unset hook
// does nothing.
#pragma once
#include "model/ProcessingStatus.h"
#include "platform/BinaryFile.h"
#include "volume3d/Volume3DArray.h"

#include <cstdint>
#include <functional>
#include <string>

// The choices of the 3D processing dialog the reader applies.
struct T3DReadOptions {
  bool OverlayUseAlwaysMaxValue = false;
  bool SquareAmplitudes = false;
  bool SquareAmplitudesUseMean = false;
  // The filter panel of the dialog is visible and its check boxes.
  bool FilterPanelVisible = false;
  bool MedianFilter = false;
  bool DilationErosionFilter = false;
  bool SharpenEdges = false;
  std::int32_t FilterSize = 0;
  std::int32_t SharpenEdgesStrength = 0;
  // The window shows the cube (no replot of box 1 after a read).
  bool CubeMode = false;
};
inline T3DReadOptions Read3DOptions;

enum class T3DSizeChoice { Cancel, Rescale, Subdivide };

// The window's view switches the reader consults.
struct T3DReaderView {
  bool SlicesMode = false;
  bool CubeMode = false;
  bool DistortionFree = false; // the "DistortionFree" box is checked
};

struct T3DReaderHooks {
  // The "max. 3D-datapoints reached" dialog for the sizes of the file; unset
  // means cancelled.
  std::function<T3DSizeChoice(std::int32_t samples, std::int32_t sizeX, std::int32_t sizeY)> ChooseSize;
  // The lines of an open 3D profile file (its header in the globals), counted
// on the trace headers alone: a new line where the ensemble number changes.
struct T3DLineCount {
  std::int32_t SizeX = 0; // the longest line
  std::int32_t SizeY = 0; // lines
  bool EqualLines = true; // no line ended with another count than the longest before it
  std::int32_t Traces = 0; // whole records read
};
T3DLineCount Count3DFileLines(platform::TBinaryFile& file, std::int64_t recordLength, std::int32_t traceCount,
                             const std::function<void(std::int32_t trace)>& progress = {});

// Free physical memory in bytes; unset: the machine's own.
  std::function<std::uint64_t()> AvailableMemory;
  // The cut captions of the window for the file's data type.
  std::function<void(const std::string& dataTypeName)> CutCaptions;
  // "next"/"pred" part buttons after a subdivision.
  std::function<void(std::int32_t part, std::int32_t count)> SubdivisionButtons;
  // The second view switched on or off ("Second3DFile" with its image box);
  // the boxes are laid out again by Layout3DViewBoxes.
  std::function<void(bool shown)> ShowSecondView;
  std::function<void()> Layout3DViewBoxes;
  std::function<void(std::int32_t box)> Set3DView;
  std::function<void()> Replot3DView;
  std::function<void()> Normalize3DCutReset;
  // The limits and values of the cube and individual-cut controls.
  std::function<void()> CubeRangesChanged;
  // Projection and reconstruction of the volume (processing mode 4).
  std::function<void(std::int32_t volume)> Project3DReconstruct;
  // The automatic adjustment of the two files under this label, started in
  // place of a secondary read whose sizes differ.
  std::function<void(std::int32_t label)> StartAdjustment;
  // The view switches; unset: none on.
  std::function<T3DReaderView()> View;
  // Sets the "DistortionFree" box without the zoom reset its change makes.
  std::function<void(bool checked)> SetDistortionFree;
  // The cut view's axis titles made again from the volume's own.
  std::function<void()> Actualize3DAxisNames;
  // The cut renderer starts over: its drawing origin at (0, 0) and no image
  // that holds the windows' cuts any more.
  std::function<void()> ResetCutRenderer;
};
inline T3DReaderHooks Read3DHooks;

// Progress lines of the reader ("ScrollMemo" of the 3D window).
inline TStatusMemo Read3DMemo;

// The most records the fill hands to the worker pool at once, and the most
// a worker of the counting pass reads at once (a few megabytes are taken
// in any case); tests lower it so that a small file crosses batches. 0
// restores the default.
void SetRead3DBatchTraceLimit(std::int32_t traces);

// dataFormat 1: VaveDov3u description; any other value: profile data file.
// noCheckScale: the next/previous-part reads keep decimation and
// subdivision and skip the memory check and the size dialog.
void Read3DDataIntoRam(std::string& inputDataFile, bool& error, std::int32_t actWindow, T3DSmallIntArray& data,
                       std::int32_t dataFormat, bool noCheckScale);

// No dimension of a primary volume exceeds this many entries after a read.
inline constexpr std::int32_t kMax3DPointsPerAxis = 2048;

// The lines of an open 3D profile file (its header in the globals), counted
// on the trace headers alone: a new line where the ensemble number changes.
struct T3DLineCount {
  std::int32_t SizeX = 0; // the longest line
  std::int32_t SizeY = 0; // lines
  bool EqualLines = true; // no line ended with another count than the longest before it
  std::int32_t Traces = 0; // whole records read
};
T3DLineCount Count3DFileLines(platform::TBinaryFile& file, std::int64_t recordLength, std::int32_t traceCount,
                             const std::function<void(std::int32_t trace)>& progress = {});

// Free physical memory as the 3D tools measure it (Read3DHooks.AvailableMemory
// when set). With the system's overcommit the free virtual memory says
// nothing: a volume beyond the physical memory would be paged to death.
std::uint64_t Available3DMemory();

// Bytes the volume of these sizes needs: 2·(x+1)·(y+1)·(samples+1).
std::uint64_t Volume3DMemoryNeed(std::int32_t sizeX, std::int32_t sizeY, std::int32_t samples);

inline constexpr const char* kNoFileLoadedMessage = "no file loaded";
inline constexpr const char* kErrorDuringReadingMessage = "error during reading file";
inline constexpr const char* kNotCompletelyLoadedMessage = "data have not been completely loaded - try again";
