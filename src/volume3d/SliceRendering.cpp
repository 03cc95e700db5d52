/*
 * Draws one 2D section, either a cut held in memory or a profile file, into an image. The visible
 * range is first turned into whole columns and rows, with interpolation where pixels outnumber
 * data and decimation where data outnumber pixels. Each column is then resampled in time, blended
 * with its right neighbour, passed through the display filters and drawn as a trace, as bitmap
 * pixels or as both. Colour indexes can be equalized or stretched before the bitmap goes to the
 * canvas. Work passes through shared header, plot-setting and trace buffers, so the order of the
 * steps matters.
 */
#include "volume3d/SliceRendering.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "graphics/PlotChecks.h"
#include "graphics/TraceDrawing.h"
#include "model/EditValues.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "signal/DisplayFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// The header values the call changes, put back on every way out.
class THeaderRestore {
public:
  // Remembers the values at the moment of construction, so the object has to exist before the
  // header's sample count or time increment is overwritten.
  THeaderRestore() : FSamples(Header.SamplesPerTrace), FIncrement(Header.TimeIncrement) {}
  ~THeaderRestore() {
    Header.SamplesPerTrace = FSamples;
    Header.TimeIncrement = FIncrement;
  }
  std::int32_t RememberedSamples() const { return FSamples; }

private:
  std::int32_t FSamples;
  float FIncrement;
};

// Column v[1..R] resampled in time by Fv into out[1..R * Fv]; differences of
// integer cut values are formed in integers. Row k is at[k - first], so a
// column may be given from its row 1 (first = 1) or as a 1-based array.
template <class TValue> void ResampleColumn(const TValue* at, int R, int Fv, float* out, int first = 0) {
  // With first = 1 the pointer addresses row 1 itself; with first = 0 element 0 is an unused slot
  // in front of row 1.
  const auto v = [&](int k) { return at[k - first]; };
  if (Fv == 1) {
    for (int k = 1; k <= R; ++k) out[k] = static_cast<float>(v(k));
    return;
  }
  for (int k = 1; k <= R; ++k) {
    for (int m = 1; m <= Fv; ++m) {
      // Source row k fills the Fv output rows that start at (k - 1) * Fv + 1, and out[0] is left
      // alone. Values 10 and 20 with Fv = 4 give 10, 12.5, 15, 17.5 and then 20 four times,
      // because the last row has no successor to run towards.
      const std::int64_t o = static_cast<std::int64_t>(k - 1) * Fv + m;
      if (k == R) {
        out[o] = static_cast<float>(v(R));
      } else if constexpr (std::is_integral_v<TValue>) {
        // Widening before the subtraction matters: the difference of two 32-bit values of opposite
        // sign may not fit into 32 bits.
        const std::int64_t d = (static_cast<std::int64_t>(v(k + 1)) - v(k)) * (m - 1);
        out[o] = static_cast<float>(v(k) + static_cast<double>(d) / Fv);
      } else {
        out[o] = static_cast<float>(v(k) + (v(k + 1) - v(k)) * static_cast<double>(m - 1) / Fv);
      }
    }
  }
}

std::int32_t StrideOf(std::int32_t width) { return (width + 3) / 4 * 4; }

// Frequencies of the indexes below 128 and the lowest and highest present.
void IndexFrequencies(const std::vector<std::uint8_t>& buffer, std::array<double, 257>& histogram,
                      double& minIndex, double& maxIndex) {
  // The counts become fractions of all entries below 128. When there are none, both limits stay at
  // -1 and the factor 1 avoids a division by zero.
  histogram.fill(0);
  double count = 0;
  for (std::uint8_t b : buffer)
    if (b < 128) histogram[b] += 1, count += 1;
  const double f = count > 0 ? 1.0 / count : 1.0;
  minIndex = maxIndex = -1;
  for (int ci = 0; ci < 128; ++ci) {
    histogram[static_cast<std::size_t>(ci)] *= f;
    if (histogram[static_cast<std::size_t>(ci)] > 0) {
      maxIndex = ci;
      if (minIndex < 0) minIndex = ci;
    }
  }
}

} // namespace

// Takes a 1-based array: v[0] is not read and out needs R * Fv + 1 elements.
void ResampleCutColumn(const std::int32_t* v, int R, int Fv, float* out) { ResampleColumn(v, R, Fv, out); }

std::int32_t SliceFirstColumn(double viewStart, double dataStart, double increment) {
  // Clamped in double before the cast: a view far off the data (or an
  // increment of 0) gives the first or last column a 32-bit index can name.
  const double d = viewStart - dataStart;
  // Gives the number of data columns to skip, which the caller adds to column numbers counted from
  // 1. A view from 2.5 over data from 0 with increment 1 gives 2 + 1 = 3, so the first column
  // drawn is number 4, at distance 3. A view that starts before the data by an increment or more
  // gives a negative number.
  return platform::Trunc32(std::truncl(static_cast<long double>(d) / increment) + (d > 0 ? 1 : 0));
}

void StretchColorIndexes(std::vector<std::uint8_t>& buffer, double& minIndex, double& maxIndex) {
  std::array<double, 257> histogram{};
  IndexFrequencies(buffer, histogram, minIndex, maxIndex);
  // The lowest index keeps its place and the spread above it is scaled by 127 / (max - min). With
  // limits 20 and 60 the factor is 3.175: index 30 becomes 52, while 60 would reach 147 and is
  // held at 127. A single index present gives the factor 1 and stays as it is.
  const double g = maxIndex - minIndex > 0 ? 127.0 / (maxIndex - minIndex) : 1.0;
  for (std::uint8_t& b : buffer) {
    const std::int64_t n = platform::Round((b - minIndex) * g + minIndex);
    b = static_cast<std::uint8_t>(std::clamp<std::int64_t>(n, 0, 127));
  }
}

void EqualizeColorIndexes(std::vector<std::uint8_t>& buffer, double& minIndex, double& maxIndex) {
  std::array<double, 257> histogram{};
  IndexFrequencies(buffer, histogram, minIndex, maxIndex);
  std::array<double, 128> cumulative{};
  double sum = 0;
  for (int ci = 0; ci < 128; ++ci) {
    sum += histogram[static_cast<std::size_t>(ci)];
    // Each index moves to the share of pixels at or below it, mapped onto the range already in
    // use. If half the pixels have index 10 and half 20, then 10 becomes 10 * 0.5 + 10 = 15 and 20
    // stays 20.
    cumulative[static_cast<std::size_t>(ci)] = (maxIndex - minIndex) * sum + minIndex;
  }
  for (std::uint8_t& b : buffer) {
    // Entries from 128 up are not colours; they pass unchanged, so the caller can still tell them
    // apart afterwards.
    if (b >= 128) continue;
    const std::int64_t n = platform::Round(cumulative[b]);
    if (n >= 0 && n < 128) b = static_cast<std::uint8_t>(n);
  }
}

bool CutImageMirrored(bool flipYAxis, bool xyzCutsLayout, bool showsSlice) {
  // In the layout of the x, y and z cuts the flip applies just to the view that shows the slice;
  // elsewhere the flip setting alone decides.
  return flipYAxis && (!xyzCutsLayout || showsSlice);
}

// The request comes by value because its origins, increments and view ends are rewritten on the
// way. Drawn is set at the very end, after which the image is repainted; a return before that
// leaves the result partly filled, with whatever was known by then.
void RenderSliceImage(TSliceRenderRequest q, TSliceRenderResult& result) {
  result = TSliceRenderResult{};
  auto& ps = PlotSettings;
  if (q.DataFileName.empty() || q.Image == nullptr || q.Surface == nullptr) return;
  // These corrections go into the shared plot settings and remain there after the call.
  if (ps.ZoomX <= 0) ps.ZoomX = 1;
  if (ps.ZoomY <= 0) ps.ZoomY = 1;
  // A data rectangle laid out far off the picture (a saturated box) is held
  // to +-2^28, so that its widths and the pixels around it stay in range.
  for (std::int32_t* c : {&q.DataRect.Left, &q.DataRect.Top, &q.DataRect.Right, &q.DataRect.Bottom})
    *c = std::clamp(*c, -platform::kFarPixel, platform::kFarPixel);

  platform::TBinaryFile file(q.DataFileName);
  if (q.FromFile) {
    // The file's header replaces the geometry given in the request, and it stays in the global
    // header once the call is over.
    Header.ParameterFileName = ParameterFileNameOf(q.DataFileName);
    Header.FourthParameterFileName = Header.ParameterFileName;
    ReadFileHeaderRecord(1, 0, 0);
    if (Header.HeaderReadFailed) return;
    q.DataXStart = ProfileRange.ProfileStart;
    q.DataYStart = Header.StartTime;
    q.DataXIncrement = Header.TraceIncrement;
    q.DataYIncrement = Header.TimeIncrement;
    q.ColumnCount = Header.TraceCount;
    q.RowCount = Header.SamplesPerTrace;
  }
  // Built after the header has been read, so the file's own sample count and time increment are
  // what come back, not those from before the call. It must also precede the assignment of R
  // below, as RememberedSamples is compared with R later.
  const THeaderRestore restore;
  if (q.FromFile) {
    bool failed = false;
    CheckProfileBeforePlot(failed, q.DataFileName);
    if (failed) return;
  }
  // Column and row numbers below come from dividing by these increments.
  if (q.DataXIncrement <= 0 || q.DataYIncrement <= 0) return;
  // R is held to the length of the trace buffers, which every later row count relies on.
  const std::int32_t C = q.ColumnCount, R = std::clamp(q.RowCount, 0, kCutTraceLength);
  const TRect& rect = q.DataRect;
  const std::int32_t i0 = SliceFirstColumn(q.ViewXStart, q.DataXStart, q.DataXIncrement);

  // Without a volume the 2D lines may keep their proportions.
  if (!q.VolumeInRam && q.DistortionFree) {
    const float dx = static_cast<float>(q.ViewXEnd - q.ViewXStart), dy = static_cast<float>(q.ViewYEnd - q.ViewYStart);
    const float W = static_cast<float>(rect.Right - rect.Left), H = static_cast<float>(rect.Bottom - rect.Top);
    const float d = dy > 0 ? dx / dy : 0, p = H >= 1 ? W / H : 0;
    // d is the width-to-height ratio of the view in data units, p that of the rectangle in pixels.
    // The range that is too short grows at its end until both agree; the start stays. A 10 by 10
    // view in a 200 by 100 rectangle has d = 1 and p = 2, so its x range becomes 20.
    if (d < p && d > 0)
      q.ViewXEnd = p / d * dx + q.ViewXStart;
    else if (d > p && p > 0)
      q.ViewYEnd = d / p * dy + q.ViewYStart;
  }

  // Interpolation factors from the ranges at the data's own increments.
  // Held to the 64-bit range first: a view range of 1e30 has no whole
  // number of columns.
  const auto truncOf = [](double v) {
    // NaN counts as 0. The bound of 4e18 lets two such numbers be subtracted without leaving the
    // 64-bit range.
    if (!(v == v)) return std::int64_t{0};
    return static_cast<std::int64_t>(std::trunc(std::clamp(v, -4.0e18, 4.0e18)));
  };
  const std::int64_t cols = truncOf((q.ViewXEnd - q.DataXStart) / q.DataXIncrement) - i0 + 1;
  const std::int64_t rows = truncOf((q.ViewYEnd - q.DataYStart) / q.DataYIncrement) -
                            truncOf((q.ViewYStart - q.DataYStart) / q.DataYIncrement) + 1;
  std::int32_t Fh = 1, Fv = 1;
  const bool pointMode = Header.PlotMode == "Pointmode";
  // Interpolation is confined to point mode. The factor is the whole number of pixels available
  // per data column or row: 800 pixels for 100 columns give Fh = 8.
  if (ps.AutoInterpolation && !ps.PixelsPerTraceMode && pointMode) {
    if (cols >= 1)
      Fh = static_cast<std::int32_t>(
          std::max<std::int64_t>(1, (std::int64_t{rect.Right} - rect.Left + 1) / cols));
    if (rows >= 1)
      Fv = static_cast<std::int32_t>(
          std::max<std::int64_t>(1, (std::int64_t{rect.Bottom} - rect.Top + 1) / rows));
    // Fv is cut back so that a resampled column, R * Fv rows, still fits the trace buffers.
    if (static_cast<std::int64_t>(R) * Fv > kCutTraceLength && Fv > 1) Fv = R > 0 ? kCutTraceLength / R : 1;
  }
  result.InterpolationX = Fh;
  result.InterpolationY = Fv;
  Header.SamplesPerTrace = R;
  // From here the increments are those of the interpolated grid. i0 was taken before this division
  // and still counts data columns, which is why it is multiplied by Fh wherever grid columns are
  // meant.
  q.DataYIncrement /= Fv;
  q.DataXIncrement /= Fh;
  Header.TimeIncrement = static_cast<float>(q.DataYIncrement);

  const std::int64_t firstColumn = SliceFirstColumn(q.ViewXStart, q.DataXStart, q.DataXIncrement);
  const std::int64_t lastColumn = truncOf((q.ViewXEnd - q.DataXStart) / q.DataXIncrement);
  // Rows are numbered from 1, hence the added 1; a view that begins at the data's start has j0 =
  // 1.
  std::int64_t j0 = truncOf((q.ViewYStart - q.DataYStart) / q.DataYIncrement) + 1;
  const std::int64_t lastRow = truncOf((q.ViewYEnd - q.DataYStart) / q.DataYIncrement) + 1;
  const std::int64_t nx = lastColumn - firstColumn + 1, ny = lastRow - j0 + 1;
  result.FirstColumn = i0;
  if (nx < 1 || ny < 1) {
    platform::ShowError("plot range <= 0");
    return;
  }
  // A view many times the cut's size (a typed range of 1e30) would walk
  // billions of columns of nothing and draw traces of billions of rows: it
  // is refused as a picture too big to draw.
  {
    const std::int64_t W1 = std::max<std::int64_t>(1, static_cast<std::int64_t>(rect.Right) - rect.Left + 1);
    const std::int64_t H1 = std::max<std::int64_t>(1, static_cast<std::int64_t>(rect.Bottom) - rect.Top + 1);
    const std::int64_t across = ps.Rotate90Degree ? H1 : W1, down = ps.Rotate90Degree ? W1 : H1;
    // The limit grows with the data and with the picture: 100 columns at Fh = 2 across 800 pixels
    // allow 16 * (200 + 800) = 16000 grid columns. Rotation exchanges which side of the rectangle
    // the columns run along.
    if (nx > 16 * (static_cast<std::int64_t>(std::max(C, 0)) * Fh + across) ||
        ny > 16 * (static_cast<std::int64_t>(R) * Fv + down)) {
      platform::ShowError("bitmap too big - decrease plot size");
      return;
    }
  }
  if (q.ScrollBoxHeight < 5 || q.ScrollBoxWidth < 1) {
    platform::ShowError("window too small");
    return;
  }

  // Decimation: never more bitmap columns or rows than the rectangle has pixels.
  std::int64_t columnStep = 1, rowStep = 1, traceRowStep = 1, firstTraceRow = 0;
  if (!ps.PixelsPerTraceMode) {
    std::int64_t W1 = rect.Right - rect.Left + 1, H1 = rect.Bottom - rect.Top + 1;
    if (ps.Rotate90Degree) std::swap(W1, H1);
    if (W1 >= 1 && nx > W1) columnStep = nx / W1;
    if (H1 >= 1 && ny > H1) rowStep = ny / H1;
    // Traces may walk through all rows while the bitmap is decimated, so they have a step of their
    // own. The first row is then expressed in units of the respective step, which is why
    // firstTraceRow has to be taken before j0 is divided.
    traceRowStep = ps.ShowAllDataPoints ? 1 : rowStep;
    firstTraceRow = j0 / traceRowStep;
    j0 /= rowStep;
  }
  // The steps are rounded-down quotients, so 2500 columns on 800 pixels give a step of 3 and 833
  // bitmap columns; the final stretch fits them to the rectangle.
  const std::int64_t nxb = nx / columnStep, nyb = ny / rowStep;
  const std::int64_t width = ps.Rotate90Degree ? nyb : nxb, height = ps.Rotate90Degree ? nxb : nyb;
  // Bitmap rows are padded to a multiple of 4 bytes, one byte per pixel: a width of 833 takes 836.
  const std::int64_t stride = (width + 3) / 4 * 4;
  const std::int64_t bytes = stride * height;
  result.ColumnStep = static_cast<std::int32_t>(columnStep);
  result.RowStep = static_cast<std::int32_t>(rowStep);
  result.TraceRowStep = static_cast<std::int32_t>(traceRowStep);
  result.FirstRow = static_cast<std::int32_t>(j0);
  result.Columns = static_cast<std::int32_t>(nx);
  result.Rows = static_cast<std::int32_t>(ny);
  if (bytes > kSliceBitmapByteLimit || width > INT32_MAX || height > INT32_MAX) {
    platform::ShowError("bitmap too big - decrease plot size");
    return;
  }
  result.BitmapWidth = static_cast<std::int32_t>(width);
  result.BitmapHeight = static_cast<std::int32_t>(height);
  result.Stride = static_cast<std::int32_t>(stride);
  TDIBSurface& surface = *q.Surface;
  surface.Resize(result.BitmapWidth, result.BitmapHeight);
  if (q.Palette != nullptr) surface.SetPalette(*q.Palette);
  // Pixels are stored as colour index plus 10, so this fills the surface with the colour of index
  // 0.
  if (ps.UseBackgroundColorFor0Value) std::fill(surface.Bits(), surface.Bits() + surface.Size(), 10);
  // With equalization or stretching the indexes go into a buffer first;
  // 255 marks a pixel no column reached.
  const bool direct = !(q.HistogramEqualization || q.ContrastStretching);
  std::vector<std::uint8_t> buffer;
  if (!direct) buffer.assign(static_cast<std::size_t>(bytes), 255);

  float& xpp = result.XUnitsPerPixel;
  float& ypp = result.YUnitsPerPixel;
  if (ps.PixelsPerTraceMode) {
    result.BitmapStretchX = ps.WindowScaleX3D;
    result.BitmapStretchY = ps.WindowScaleY3D;
  } else {
    // The horizontal factor is measured on the padded row, so stride times factor gives back the
    // rectangle's width when the units per pixel are formed below.
    result.BitmapStretchX = static_cast<float>(rect.Right - rect.Left) / static_cast<float>(std::max<std::int64_t>(1, stride));
    result.BitmapStretchY = static_cast<float>(rect.Bottom - rect.Top) / static_cast<float>(std::max<std::int64_t>(1, height));
  }
  const double sx = static_cast<double>(stride) * result.BitmapStretchX;
  const double sy = static_cast<double>(height) * result.BitmapStretchY;
  if (!ps.Rotate90Degree) {
    xpp = static_cast<float>(std::fabs(q.ViewXEnd - q.ViewXStart) / sx);
    ypp = static_cast<float>((q.ViewYEnd - q.ViewYStart) / sy);
  } else {
    // In the rotated picture the data's x axis runs down the image, so the two extents change
    // places.
    xpp = static_cast<float>(std::fabs(q.ViewXEnd - q.ViewXStart) / sy);
    ypp = static_cast<float>((q.ViewYEnd - q.ViewYStart) / sx);
  }
  // This is used as a divisor in the column loop; 0 would make the remainder undefined.
  if (Header.PlotEveryNthTrace < 1) Header.PlotEveryNthTrace = 1;

  TCanvas& canvas = q.Image->Canvas();
  canvas.Pen.Color = ps.WiggleColor;
  // The bitmap is later combined with the canvas by AND, which keeps its colours just on a white
  // ground; point mode therefore fills with white instead of the background colour.
  canvas.CopyMode = SRCAND;
  canvas.Brush = {pointMode ? clWhite : ps.BackgroundColor, TBrushStyle::Solid};
  canvas.FillRect(rect);
  // This switches the shared setting itself off, and nothing further down turns it on again.
  if (ps.AutoInterpolation) ps.Dewow = false;

  const std::int64_t RF = static_cast<std::int64_t>(R) * Fv;
  // The per-sample gain of the display filters: the energy-decay curve of
  // the data file (when the cut holds its whole traces), resampled in time
  // like the columns; otherwise 1.
  float* gain = TraceWorkBlock(1);
  if (ps.EnergyDecay && R == restore.RememberedSamples()) {
    ComputeEnergyDecayCurve(q.DataFileName, ps.DataScale);
    std::vector<float> curve(static_cast<std::size_t>(R) + 1, 0.0f);
    InterpolateEditCurve(curve, EditValueTable.EditValueTraceNumbers2, EditValueTable.EditValuePositions, false);
    ResampleColumn(curve.data(), R, Fv, gain);
  } else {
    std::fill(gain + 1, gain + 1 + RF, 1.0f);
  }

  // A holds the current source column and B its right neighbour, both already resampled in time.
  // They start as zeros, which is what columns in front of the data show until the first one is
  // loaded.
  std::vector<float> A(static_cast<std::size_t>(kCutTraceLength + 2)), B(A.size());
  ClearTraceBuffers();
  auto& samples = TraceIo.TraceSamples;
  const int recordLength = TraceRecordLength();
  if (q.FromFile && !file.OpenRead(recordLength)) return;
  if (q.FromFile) file.UseBlockBuffer(std::int64_t{1} << 20);
  const std::int64_t fileRecords = q.FromFile ? file.SizeBytes() / std::max(1, recordLength) : 0;
  // Columns beyond the cut are zeros. A column holds no more rows than its
  // stride and the cut buffer's side: the rows of a taller cut (a volume
  // deeper than the buffer) are zeros too.
  const std::int32_t held = std::min({R, std::max(0, q.CutRowStride), kCutArraySide});
  // Only the first held rows are ever overwritten, so the zeros set here remain as the missing
  // rows of a taller cut.
  std::vector<std::int32_t> column(static_cast<std::size_t>(R) + 1, 0);
  const auto loadCut = [&](std::int64_t u, std::vector<float>& out) {
    if (u >= 1 && u <= C && q.CutValues != nullptr) {
      // Columns lie one after another, CutRowStride values apart, and each begins with its row 1;
      // that is why the direct call passes first = 1.
      const std::int32_t* at = q.CutValues + static_cast<std::size_t>(u - 1) * static_cast<std::size_t>(q.CutRowStride);
      if (held == R) {
        ResampleColumn(at, R, Fv, out.data(), 1);
      } else {
        std::copy_n(at, held, column.begin() + 1);
        ResampleColumn(column.data(), R, Fv, out.data());
      }
    } else {
      std::fill(out.begin(), out.begin() + RF + 1, 0.0f);
    }
  };
  // Reads record u - 1 into out; false at the end of the file (zeros).
  const auto loadRecord = [&](std::int64_t u, std::vector<float>& out) {
    if (u - 1 >= fileRecords) {
      std::fill(out.begin(), out.begin() + RF + 1, 0.0f);
      return false;
    }
    // Reading a record also brings in its trace header, whose distance the column loop has to
    // preserve.
    file.SeekBytes((u - 1) * recordLength);
    ReadTraceRecord(file, samples.data(), R);
    ResampleColumn(samples.data(), R, Fv, out.data());
    return true;
  };

  // One path draws trace by trace on the canvas, the other fills the bitmap. Wiggle mode uses the
  // first alone, plain point mode the second alone. Distances from the trace headers rule out the
  // bitmap, whose columns are evenly spaced.
  const bool perTrace = !pointMode || Header.ShowWiggleInPointMode || ps.UseTraceHeaderDistances;
  const bool pixels = pointMode && !ps.UseTraceHeaderDistances;
  const std::int32_t ox = q.AxisMarginLeft + q.CutImageOffsetX, oy = q.AxisMarginTop + q.CutImageOffsetY;
  TTracePlacement placement;
  // Offset and increment both refer to the interpolated grid; the wiggle pass at the end needs a
  // copy in data columns.
  placement.TraceOffset = static_cast<std::int32_t>(static_cast<std::int64_t>(i0) * Fh);
  placement.Decimation = static_cast<std::int32_t>(traceRowStep);
  placement.ActXStart = static_cast<float>(q.ViewXStart);
  placement.PlotYMin = static_cast<float>(q.ViewYStart);
  placement.ProfileStart = static_cast<float>(q.DataXStart);
  placement.StartTime = static_cast<float>(q.DataYStart);
  placement.TraceIncrement = static_cast<float>(q.DataXIncrement);
  placement.TimeIncrement = static_cast<float>(q.DataYIncrement);
  placement.XPerPixel = xpp;
  placement.YPerPixel = ypp;
  placement.MarginLeft = ox;
  placement.MarginTop = oy;
  placement.AreaWidth = rect.Right - rect.Left;
  placement.AreaHeight = rect.Bottom - rect.Top;

  std::array<std::int64_t, 257> histogram{};
  // q0 counts grid steps from A towards B and starts half a column early, so that data columns are
  // centred. With Fh = 4 and i0 = 0 it starts at -2: grid columns 1 to 3 belong to data column 1,
  // columns 4 to 6 blend with weights 0.25, 0.5 and 0.75, and column 7 is data column 2.
  std::int64_t q0 = (-Fh) / 2;
  std::uint8_t* bits = surface.Bits();
  for (std::int64_t c = 1; c <= nx; ++c) {
    const std::int64_t idx = static_cast<std::int64_t>(i0) * Fh + c;
    const bool drawnAsTrace = perTrace && c % Header.PlotEveryNthTrace == 0;
    const bool drawnAsPixels = pixels && c % columnStep == 0;
    // Without horizontal interpolation a column is its own source and the
    // neighbour gets the weight 0: columns that are not drawn need nothing.
    if (Fh == 1 && !drawnAsTrace && !drawnAsPixels) continue;
    if (idx >= (-Fh) / 2 + 1 && idx <= static_cast<std::int64_t>(C) * Fh && (q0 % Fh == 0 || c == 1)) {
      // For positive idx this is the quotient rounded up: with Fh = 4, grid column 7 belongs to
      // data column 2.
      const std::int64_t u = idx / Fh + (idx % Fh != 0 ? 1 : 0);
      if (!q.FromFile) {
        if (u >= 1 && u <= kCutArraySide && R > 0) {
          loadCut(u, A);
          // B repeats A where there is nothing to blend with: at the last column, in the half step
          // before the first one and without interpolation. The blend then returns A whatever the
          // weight.
          if (u == C || (c == 1 && q0 < 0) || Fh == 1)
            std::copy_n(A.begin(), RF + 1, B.begin());
          else if (u >= 0 && u < kCutArraySide)
            loadCut(u + 1, B);
        }
      } else if (u >= 1) {
        // The next trace is read for the interpolation; the header keeps
        // the distance of the trace itself.
        if (loadRecord(u, A)) {
          const float distance = TraceIo.TraceHeader().Distance;
          // A failed read has already filled B with zeros; copying A over it keeps the last trace
          // from fading out.
          if (Fh == 1 || !loadRecord(u + 1, B)) std::copy_n(A.begin(), RF + 1, B.begin());
          TraceIo.TraceHeader().Distance = distance;
        } else {
          std::copy_n(A.begin(), RF + 1, B.begin());
        }
      }
      // A fresh pair restarts the count at 0, except at the first grid column, where the negative
      // head start has to run out first.
      if (c >= 2 || q0 >= 0) q0 = 0;
    }
    if (c + i0 >= 1) {
      const double w = static_cast<double>(q0) / Fh;
      if (w == 0)
        std::copy(A.begin() + 1, A.begin() + 1 + RF, samples.begin() + 1);
      else
        for (std::int64_t k = 1; k <= RF; ++k)
        samples[static_cast<std::size_t>(k)] =
            static_cast<float>(A[static_cast<std::size_t>(k)] + (B[static_cast<std::size_t>(k)] - A[static_cast<std::size_t>(k)]) * w);
      ++q0;
    } else {
      std::copy(A.begin() + 1, A.begin() + 1 + RF, samples.begin() + 1);
    }

    if (drawnAsTrace) {
      // The filters work on the resampled trace, so the header counts RF rows for the duration of
      // the drawing and returns to R afterwards.
      Header.SamplesPerTrace = static_cast<std::int32_t>(RF);
      ApplyDisplayFiltersToTrace(1, static_cast<std::int32_t>(RF), static_cast<std::int32_t>(traceRowStep), 1,
                                 0, static_cast<std::int32_t>(c));
      const double at = (q.DataXStart - q.ViewXStart + (static_cast<double>(i0) * Fh + c - 1) * q.DataXIncrement) / xpp;
      // Clamping before rounding keeps far positions within range, and a position that is not
      // finite becomes a value that fails the test against the rectangle.
      const std::int64_t x = std::isfinite(at) ? platform::Round(std::clamp(at, -1e9, 1e9)) + ox : INT64_MIN;
      if (x >= rect.Left && x <= rect.Right) {
        // Takes back the half-column head start of q0: with Fh = 4 data column 1 is reached at c =
        // 3 and gets index 1, data column 2 at c = 7 gets index 5, one data increment further on.
        placement.TraceIndex = static_cast<std::int32_t>(c - Fh / 2);
        const auto first = static_cast<std::int32_t>(firstTraceRow), count = static_cast<std::int32_t>(ny);
        if (pointMode) {
          // A cell is at least one pixel wide and high, so dense data do not vanish.
          const int cell = static_cast<int>(std::max<std::int64_t>(1, platform::Round(q.DataXIncrement / xpp)));
          DrawPointModeTrace(canvas, first, count, placement, cell, std::max(1, static_cast<int>(std::lround(q.DataYIncrement / ypp))));
        } else {
          if (std::abs(Header.WiggleFillMode) < 100) DrawWiggleTraceFill(canvas, 0, first, count, placement);
          if (Header.ShowWiggleInPointMode) DrawWiggleTraceLine(canvas, first, count, placement);
        }
      }
      Header.SamplesPerTrace = R;
    }

    if (drawnAsPixels) {
      Header.SamplesPerTrace = static_cast<std::int32_t>(RF);
      ApplyDisplayFiltersToTrace(1, static_cast<std::int32_t>(RF), static_cast<std::int32_t>(rowStep), 1, 0,
                                 static_cast<std::int32_t>(c));
      Header.SamplesPerTrace = R;
      const TColorIndexMap colours(0, 0, false);
      const std::int64_t p = c / columnStep;
      if (p > nxb) continue;
      for (std::int64_t r = 1; r <= nyb; ++r) {
        const std::int64_t at = r * rowStep + j0 - 1;
        if (at < 1 || at > RF) continue;
        const std::int32_t ci = colours.OfElement(r + j0 - 1) - ps.ColorIndexBase;
        // Indexes outside the range are neither drawn nor counted; the test also protects the 257
        // counters.
        if (ci < 0 || ci > 256) continue;
        ++histogram[static_cast<std::size_t>(ci)];
        ++result.HistogramPixelCount;
        // Bottom-up rows as in the surface; the rotated picture has the
        // rows of the cut as columns and its columns from the top down.
        const std::int64_t offset = ps.Rotate90Degree ? (nxb - p) * stride + (r - 1) : (nyb - r) * stride + (p - 1);
        if (direct)
          bits[offset] = static_cast<std::uint8_t>(ci + 10);
        else
          buffer[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(ci);
      }
    }
  }
  // Counting covers more indexes than are reported: the limits in the result come from 0 to 127
  // alone. The scan rises, so the last hit is the maximum.
  for (int ci = 0; ci < 128; ++ci)
    if (histogram[static_cast<std::size_t>(ci)] > 0) {
      result.HistogramMaxIndex = ci;
      if (result.HistogramMinIndex < 0) result.HistogramMinIndex = ci;
    }

  if (pointMode && !direct) {
    // The limits returned here are dropped. The histogram limits in the result still describe the
    // indexes before they were remapped.
    double lo = -1, hi = -1;
    if (q.HistogramEqualization)
      EqualizeColorIndexes(buffer, lo, hi);
    else
      StretchColorIndexes(buffer, lo, hi);
    // The buffer is the picture: indexes below 128 are palette colours,
    // the rest white.
    for (std::int64_t i = 0; i < bytes; ++i)
      bits[i] = buffer[static_cast<std::size_t>(i)] < 128 ? static_cast<std::uint8_t>(buffer[static_cast<std::size_t>(i)] + 10) : 0;
  }
  // The display buffer is shared, so the last column's samples are cleared from it.
  std::fill(TraceDrawing.DisplayTraceSamples.begin() + 1, TraceDrawing.DisplayTraceSamples.begin() + kCutTraceLength + 1, 0.0f);
  if (pixels)
    canvas.StretchDIBSurface(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top, surface, SRCAND);
  // The wiggles over the picture: each data column of the view at its own
  // position (the interpolated columns in between carry no wiggle of their
  // own), through the rows the pixels were taken from.
  if (pixels && Header.ShowWiggleInPointMode) {
    TTracePlacement wiggle = placement;
    // Back to data columns: the offset is no longer multiplied by Fh, and multiplying the
    // increment by Fh undoes the earlier division.
    wiggle.TraceOffset = i0;
    wiggle.TraceIncrement = static_cast<float>(q.DataXIncrement * Fh);
    wiggle.Decimation = static_cast<std::int32_t>(traceRowStep);
    const double dataIncrement = q.DataXIncrement * Fh;
    for (std::int64_t u = std::max<std::int64_t>(1, i0 + 1); u <= (q.FromFile ? fileRecords : C); ++u) {
      const std::int64_t c = u - i0;
      const double at = (q.DataXStart - q.ViewXStart + static_cast<double>(u - 1) * dataIncrement) / xpp;
      if (!std::isfinite(at) || at > 1e9) break;
      const std::int64_t x = platform::Round(std::max(at, -1e9)) + ox;
      // Positions grow with u, so the first column right of the rectangle ends the loop, while
      // those to the left are merely skipped.
      if (x > rect.Right) break;
      if (x < rect.Left || c % Header.PlotEveryNthTrace != 0) continue;
      if (q.FromFile)
        loadRecord(u, A);
      else
        loadCut(u, A);
      std::copy(A.begin() + 1, A.begin() + 1 + RF, samples.begin() + 1);
      Header.SamplesPerTrace = static_cast<std::int32_t>(RF);
      ApplyDisplayFiltersToTrace(1, static_cast<std::int32_t>(RF), static_cast<std::int32_t>(traceRowStep), 1, 0,
                                 static_cast<std::int32_t>(c));
      Header.SamplesPerTrace = R;
      wiggle.TraceIndex = static_cast<std::int32_t>(c);
      DrawWiggleTraceLine(canvas, static_cast<std::int32_t>(j0), static_cast<std::int32_t>(ny), wiggle);
    }
  }
  // Plain copying has to be back before the mirroring, which must replace pixels and not AND them.
  canvas.CopyMode = SRCCOPY;
  if (CutImageMirrored(ps.FlipYAxis, q.XyzCutsLayout, q.ShowsSlice)) {
    // Source and target are the same area, so the picture is copied aside first. The target
    // rectangle with top and bottom exchanged turns it upside down.
    TBitmap copy(q.Image->Width(), q.Image->Height());
    const TRect whole{0, 0, q.Image->Width(), q.Image->Height()};
    copy.Canvas().CopyRect(whole, canvas, whole);
    canvas.CopyRect(TRect{rect.Left, rect.Bottom, rect.Right, rect.Top}, copy.Canvas(), rect);
  }
  result.Drawn = true;
  q.Image->Repaint();
}
