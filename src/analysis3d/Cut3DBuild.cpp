/*
 * Turns one plane of a sample volume into integers in a cut buffer and prepares it for plotting.
 * Build3DCut sums and averages neighbouring planes, Gather3DCutStatistics reads the range of the
 * result, and AutoScale3DCut turns that range into a zero level and a scale. Apply3DCutShift moves
 * rows or columns in place by the points that Shift3DCutPoints finds in the table. The statistics
 * and the shift work on what the buffer holds, so the cut must be built first, with the same width
 * and height.
 */
#include "analysis3d/Cut3DBuild.h"

#include "model/HeaderGlobals.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

void Build3DCut(const T3DSmallIntArray& volume, T3DCutKind kind, std::int32_t cut, std::int32_t smoothing,
                std::int32_t cutCount, std::int32_t width, std::int32_t height, TCutBufferGlobals& buffer) {
  width = std::clamp(width, 0, kCutBufferSize);
  height = std::clamp(height, 0, kCutBufferSize);
  // The area is cleared before the volume is looked at, so an empty volume leaves a cut of zeros
  // and not the previous picture.
  for (std::int32_t h = 1; h <= width; ++h) std::fill_n(&buffer.At(h, 1), height, 0);
  if (volume.Empty()) return;
  // Integer halving makes a smoothing of 2 and of 3 both reach one cut to each side. Cut 1 with
  // smoothing 3 covers cuts 1 and 2, as cut 0 does not exist, and is divided by 2.
  const std::int32_t half = std::max(1, smoothing) / 2;
  // The neighbours are bounded in 64 bits and held to the cuts that exist:
  // a typed cut or step near the int limits must not wrap the loop.
  const std::int32_t first = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{cut} - half, 1));
  const std::int32_t last = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{cut} + half, cutCount));
  std::int32_t counted = 0;
  for (std::int32_t c = first; c <= last; ++c) {
    ++counted;
    switch (kind) {
    case T3DCutKind::XCuts:
    case T3DCutKind::YCuts: {
      // The cut's columns are whole traces of the volume.
      const bool x = kind == T3DCutKind::XCuts;
      // Trace hands out a bare pointer, so the indices and the height are compared with the
      // volume's size before a trace is read.
      if ((x ? c : width) > volume.N1() || (x ? width : c) > volume.N2() || height > volume.Ns()) return;
      for (std::int32_t h = 1; h <= width; ++h) {
        const std::int16_t* trace = x ? volume.Trace(c, h) : volume.Trace(h, c);
        std::int32_t* row = &buffer.At(h, 1);
        for (std::int32_t v = 1; v <= height; ++v) row[v - 1] += trace[v];
      }
      break;
    }
    case T3DCutKind::Slices:
      if (width > volume.N1() || height > volume.N2() || c > volume.Ns()) return;
      for (std::int32_t h = 1; h <= width; ++h) {
        std::int32_t* row = &buffer.At(h, 1);
        // The trace counts its samples from 1, while row starts at the buffer's element 1, hence v
        // - 1 against c.
        for (std::int32_t v = 1; v <= height; ++v) row[v - 1] += volume.Trace(h, v)[c];
      }
      break;
    }
  }
  if (counted > 1)
    for (std::int32_t h = 1; h <= width; ++h) {
      std::int32_t* row = &buffer.At(h, 1);
      // Sums of 7 and -7 over two cuts become 3 and -3, so rounding does not pull the picture to
      // one side of zero.
      for (std::int32_t v = 0; v < height; ++v) row[v] /= counted; // C++ division truncates toward zero
    }
}

T3DCutStatistics Gather3DCutStatistics(TCutBufferGlobals& buffer, std::int32_t width, std::int32_t height) {
  T3DCutStatistics s;
  if (width <= 0 || height <= 0) return s;
  double sum = 0;
  s.Min = s.Max = buffer.At(1, 1);
  for (std::int32_t h = 1; h <= width; ++h)
    for (std::int32_t v = 1; v <= height; ++v) {
      const double x = buffer.At(h, v);
      sum += std::fabs(x);
      s.Min = std::min(s.Min, x);
      s.Max = std::max(s.Max, x);
    }
  // Two divisions in floating point avoid the integer product width * height.
  s.MeanAbs = sum / width / height;
  return s;
}

// A range of -300 to 500 gives zero level 100 and scale 2048 / 400 = 5.12. Made symmetric it
// becomes -500 to 500, with zero level 0 and scale 4.096. Limits of equal size are left alone, so
// a constant cut still shows up as constant.
bool AutoScale3DCut(T3DCutStatistics s, bool symmetric, float& zeroLevel, float& plotScale) {
  if (symmetric) {
    const double m = std::max(std::fabs(s.Min), std::fabs(s.Max));
    if (std::fabs(s.Max) > std::fabs(s.Min))
      s.Min = -m;
    else if (std::fabs(s.Min) > std::fabs(s.Max))
      s.Max = m;
  }
  zeroLevel = static_cast<float>((s.Min + s.Max) / 2);
  // Compared as floats, this keeps the division below from a zero divisor. zeroLevel is already
  // set by then; plotScale keeps its old value.
  if (zeroLevel == static_cast<float>(s.Min)) return false;
  plotScale = static_cast<float>(2048.0 / (zeroLevel - s.Min));
  return true;
}

std::int32_t Shift3DCutPoints(const TShift3DCutTable& table, std::int32_t k, double traceIncrement) {
  // The reader keeps an increment of 0 as it stands: no shift then.
  if (traceIncrement == 0) return 0;
  for (std::size_t i = 1; i < table.size(); ++i) {
    const auto& e = table[i];
    // With mode 0 and StartCut 4, cuts 4, 6 and 8 move while 5 and 7 fall through to later
    // entries. The difference is taken in 64 bits so that extreme table values cannot overflow.
    if (e.StartCut <= k && k <= e.EndCut && (e.ShiftMode == 1 || (std::int64_t{k} - e.StartCut) % 2 == 0))
      // Held to +-2^28 points: a shift beyond the cut's width clears it
      // whole, and the positions it moves from stay in the int range.
      return platform::RoundPixel(e.ShiftRange / traceIncrement, 0);
  }
  return 0;
}

void Shift3DLine(std::int32_t* first, std::ptrdiff_t stride, std::int32_t n, std::int32_t s) {
  const auto at = [&](std::int32_t i) -> std::int32_t& { return first[(i - 1) * stride]; };
  if (s >= 1) {
    // Runs from the end so that a value is read before it is overwritten: with n = 5 and s = 2,
    // point 5 takes 3, 4 takes 2, 3 takes 1, and points 2 and 1 become 0. A negative s needs the
    // opposite direction.
    for (std::int32_t i = n; i >= 1; --i) at(i) = i - s >= 1 ? at(i - s) : 0;
  } else if (s < 0) {
    for (std::int32_t i = 1; i <= n; ++i) at(i) = i - s <= n ? at(i - s) : 0;
  }
}

void Apply3DCutShift(TCutBufferGlobals& buffer, T3DCutKind kind, std::int32_t cut, std::int32_t width,
                     std::int32_t height, const TShift3DCutTable& table, double traceIncrement) {
  if (width <= 0 || height <= 0) return;
  const char direction = Header.ProfileDirection.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(Header.ProfileDirection[0])));
  const bool linesX = direction == 'X', linesY = direction == 'Y';
  // The distance in memory between two neighbouring columns, which lets Shift3DLine walk along a
  // row.
  const std::ptrdiff_t across = &buffer.At(2, 1) - &buffer.At(1, 1);
  const auto shiftAcross = [&](std::int32_t v, std::int32_t k) {
    if (const std::int32_t s = Shift3DCutPoints(table, k, traceIncrement)) Shift3DLine(&buffer.At(1, v), across, width, s);
  };
  if ((kind == T3DCutKind::YCuts && linesX) || (kind == T3DCutKind::XCuts && linesY)) {
    // Every row moves by the same points: whole columns are moved, each a
    // run of memory.
    const std::int32_t s = Shift3DCutPoints(table, cut, traceIncrement);
    const auto bytes = static_cast<std::size_t>(height) * sizeof(std::int32_t);
    const auto move = [&](std::int32_t h) {
      if (h - s >= 1 && h - s <= width)
        std::memmove(&buffer.At(h, 1), &buffer.At(h - s, 1), bytes);
      else
        std::memset(&buffer.At(h, 1), 0, bytes);
    };
    if (s >= 1) {
      // Columns are taken from the right for a positive shift, as in Shift3DLine, so that the
      // source column still holds its old values.
      for (std::int32_t h = width; h >= 1; --h) move(h);
    } else if (s < 0) {
      for (std::int32_t h = 1; h <= width; ++h) move(h);
    }
  } else if (kind == T3DCutKind::Slices && LinesAreXY()) {
    // Row v of the slice is measured line v, so the row number serves as the cut number in the
    // table, and neighbouring rows may move by different amounts.
    for (std::int32_t v = 1; v <= height; ++v) shiftAcross(v, v);
  } else if (kind == T3DCutKind::Slices && LinesAreYX()) {
    for (std::int32_t h = 1; h <= width; ++h)
      if (const std::int32_t s = Shift3DCutPoints(table, h, traceIncrement)) Shift3DLine(&buffer.At(h, 1), 1, height, s);
  }
}
