// The bitmap export: a profile drawn by the plot engine into a picture of a
// chosen or automatic size, saved as BMP, JPEG, TIFF or PCX, optionally with
// a world file that places the pixels in distance and time. A picture with
// more pixels than the engine takes is refused before anything is drawn,
// and then the whole export stops. Where the picture has more pixels than
// the profile has traces or samples the profile is first expanded and
// resampled so that the picture is interpolated rather than blocky.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kBitmapTooBigMessage =
    "image size too big - max. size incl. axis in pixels 32768";
inline constexpr int kBitmapMaxSize = 32768;

struct TBitmapExportOptions {
  // The dialog's X and Y sizes (Y is a scale relation with ScaleRelationship).
  std::int32_t XSize = 800, YSize = 512;
  bool AutoSize = true, ScaleRelationship = false, AutoInterpolation = true;
  bool ShowFileName = false, WorldFile = false;
  // "bmp", "jpg", "tif", "pcx".
  int Format = 0;
  // "ShowPicks": pick files whose picks are drawn over the picture of the
  // profile each names.
  std::vector<std::string> PickFiles;
};

// True when the pick set was saved for dataFile: the names compare without
// folder, extension and letter case.
bool PickSetBelongsTo(const std::string& pickDataFileName, const std::string& dataFile);

// The size of the picture and the interpolation of one profile (header in
// the header globals, plot settings as they are).
struct TBitmapLayout {
  std::int32_t X = 0, Y = 0;          // data area
  std::int32_t Width = 0, Height = 0; // picture, axes and border included
  std::int32_t Fx = 1, Fy = 1;        // expand factors
  double TraceIncrement = 0, TimeIncrement = 0;
  bool Interpolate = false;
};
TBitmapLayout ComputeBitmapLayout(const TBitmapExportOptions& options);

// ".BMP", ".JPG", ".TIF", ".PCX".
std::string BitmapExtension(int format);
// The world file beside output: ".jgw" for JPEG, ".tfw" for the others.
std::string WorldFileName(const std::string& output, int format);
// The six lines for a picture of that size.
std::string WorldFileText(std::int32_t imageWidth, std::int32_t imageHeight);

enum class TBitmapExportResult { Written, Failed, StopExport };
// Renders input (its header in the header globals) into output; X and Y
// receive the data area written.
TBitmapExportResult ExportBitmap(const std::string& input, const std::string& output,
                                 const TBitmapExportOptions& options, std::int32_t& x, std::int32_t& y);
