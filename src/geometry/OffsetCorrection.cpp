/*
 * Moves the shot, receiver and CMP positions of each trace by an antenna offset, using a heading
 * taken from the receiver positions of neighbouring traces. SetUp picks the offsets and fills the
 * position window, so it has to succeed before Run. Run then takes the traces in order: the
 * heading is read from the window, the window moves on and the position is written. Headings and
 * distances come from an untouched copy, so corrected traces do not influence later ones.
 */
#include "geometry/OffsetCorrection.h"

#include "base/NumericRoutines.h"
#include "base/ShortString.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/OffsetTable.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

// The position buffers have one element more than this because their slots are numbered from 1.
constexpr int kMaxWindow = 100;

struct TOffsetLine {
  long Number = 0;
  double Along = 0, Lateral = 0;
};

// The lines of CorrectOffset.txt up to the first that is no "n a l".
bool ReadOffsetLines(std::vector<TOffsetLine>& lines) {
  std::vector<std::string> text;
  if (!platform::ReadTextLines(CorrectOffsetFileName(), text)) {
    platform::ShowErrorOk("error during reading Correct offset file CorrectOffset.txt");
    return false;
  }
  for (const std::string& t : text) {
    std::istringstream in(t);
    TOffsetLine line;
    // A blank line or a caption also ends the list; if it comes first, no line is left and the
    // read counts as failed.
    if (!(in >> line.Number >> line.Along >> line.Lateral)) break;
    lines.push_back(line);
  }
  if (lines.empty()) {
    platform::ShowErrorOk("error during reading Correct offset file CorrectOffset.txt");
    return false;
  }
  return true;
}

class TOffsetRun {
public:
  TOffsetRun(std::vector<TTraceHeaderRecord>& h, const TOffsetCorrectionParameters& p)
      : h_(h), original_(h), count_(static_cast<std::int32_t>(h.size())) {
    a_ = p.Along;
    l_ = p.Lateral;
    // A window of 250 becomes 100 and one of 0 becomes 1, which keeps the slot numbers inside the
    // buffers.
    n_ = std::clamp(static_cast<int>(platform::Round32(p.Window)), 1, kMaxWindow);
    d_ = static_cast<int>(platform::Round32(p.Direction));
    half_ = std::max(n_ / 2, 1);
  }

  bool SetUp() {
    fromFile_ = TraceHeaderOptions.CorrectOffsetReadFromFile && TraceHeaderOptions.TraceHeaderWindowActive;
    if (fromFile_) {
      if (Header.DataType == 3) d_ = 0;
      if (!ReadOffsetLines(lines_)) return false;
      line_ = 0;
      TakeLine();
      if (Header.DataType != 3) {
        const long channel = std::lround(Header.ChannelNumber);
        // Without a line for the channel the search ends on the last line, whose offsets are then
        // used.
        while (line_ + 1 < lines_.size() && lines_[line_].Number != channel) {
          ++line_;
          TakeLine();
        }
      }
    }
    Fill(1);
    return true;
  }

  void Run() {
    std::int32_t c = 0;
    for (std::int32_t i = 1; i <= count_; ++i) {
      ++c;
      if (fromFile_ && Header.DataType == 3) {
        // The search only goes forward, so the file has to list the ensembles in the order the
        // traces meet them. Filling the window again and restarting the count keeps headings from
        // reaching back into the line before.
        while (line_ + 1 < lines_.size() && Original(i).EnsembleNumber != lines_[line_].Number) {
          ++line_;
          TakeLine();
          c = 1;
          Fill(i);
        }
      }
      Correct(i, c);
    }
  }

private:
  const TTraceHeaderRecord& Original(std::int32_t i) const {
    return original_[static_cast<std::size_t>(i - 1)];
  }
  void TakeLine() {
    a_ = static_cast<float>(lines_[line_].Along);
    l_ = static_cast<float>(lines_[line_].Lateral);
  }
  // Positions beyond the last trace repeat the last one, as a read past the
  // end of the profile leaves the buffers.
  void Put(int slot, std::int32_t trace) {
    const std::int32_t t = std::min(trace, count_);
    ax_[slot] = Original(t).ReceiverX;
    ay_[slot] = Original(t).ReceiverY;
  }
  // The centred window starts at slot half_: with n_ = 10, slots 5 to 10 get traces 1 to 6. Slots
  // 1 to 4 stay zero until shifts push them out, so Heading has to skip them.
  void Fill(std::int32_t from) {
    std::fill(std::begin(ax_), std::end(ax_), 0.0);
    std::fill(std::begin(ay_), std::end(ay_), 0.0);
    if (d_ == 0 || d_ == 2)
      for (int k = 1; k <= n_; ++k)
        Put(k, from + k - 1);
    else if (d_ == 1)
      for (int k = half_; k <= n_; ++k)
        Put(k, from + k - half_);
  }
  void Shift(std::int32_t trace) {
    for (int m = 2; m <= n_; ++m) {
      ax_[m - 1] = ax_[m];
      ay_[m - 1] = ay_[m];
    }
    Put(n_, trace);
  }

  void Heading(std::int32_t i, std::int32_t c, double x, double y) {
    if (d_ == 0) {
      if (c <= n_ - 1) {
        // Too few traces lie behind the first n_ - 1 traces, so they share the heading found at
        // the first one.
        if (c == 1) {
          dx_ = ax_[n_] - x;
          dy_ = ay_[n_] - y;
        }
      } else {
        dx_ = x - ax_[1];
        dy_ = y - ay_[1];
      }
    } else if (d_ == 1) {
      int from = 1;
      // Near the end the window stops moving and the start slot advances instead. At the beginning
      // the zero slots are skipped: with half_ = 5, trace 1 starts at slot 5 and trace 5 at slot
      // 1.
      if (i >= count_ - half_)
        from = ++k_;
      else if (i <= half_)
        from = half_ - i + 1;
      from = std::clamp(from, 1, n_);
      dx_ = ax_[n_] - ax_[from];
      dy_ = ay_[n_] - ay_[from];
    } else if (d_ == 2) {
      int from = 1;
      // With 100 traces and n_ = 10 the window stops at traces 91 to 100. Trace 100 then starts at
      // slot 9, so its heading still spans two traces.
      if (i > count_ - n_ + 1) from = std::clamp(++k_, 1, n_);
      dx_ = ax_[n_] - ax_[from];
      dy_ = ay_[n_] - ay_[from];
    } else {
      dx_ = x - ax_[1];
      dy_ = y - ay_[1];
    }
  }

  // A zero dx_ is replaced by a tiny share of dy_ so that VectorAngle gets no zero x part; two
  // equal positions give heading 0. The offset's own angle is added to the heading.
  double Theta() const {
    double t0 = 0;
    if (dx_ != 0)
      t0 = VectorAngle(dy_, dx_);
    else if (dy_ != 0)
      t0 = VectorAngle(dy_, 1e-4 * dy_);
    if (a_ != 0) return t0 + std::atan(static_cast<double>(l_) / a_);
    return l_ >= 0 ? t0 + std::numbers::pi / 2 : t0 - std::numbers::pi / 2;
  }

  void Advance(std::int32_t i, std::int32_t c) {
    if (d_ == 1 && (i - 1) + half_ < count_)
      Shift(i + half_);
    else if (d_ == 2 && (i - 1) + n_ < count_)
      Shift(i + n_);
    else if (d_ == 0 && c >= n_)
      Shift(i);
  }

  // The trace whose distance is nearest to target; the last of equals.
  std::int32_t Nearest(double target) const {
    std::int32_t best = 1;
    for (std::int32_t t = 2; t <= count_; ++t)
      if (std::fabs(Original(t).Distance - target) <= std::fabs(Original(best).Distance - target)) best = t;
    return best;
  }

  void Correct(std::int32_t i, std::int32_t c) {
    TTraceHeaderRecord& h = h_[static_cast<std::size_t>(i - 1)];
    // atan covers only half a turn, so the sign of the along offset goes into r. For a_ = -3, l_ =
    // 4 and heading 0, r is -5 and ex, ey become -3 and 4.
    const double r = SignOf(a_) * std::sqrt(static_cast<double>(a_) * a_ + static_cast<double>(l_) * l_);
    const double target = Original(i).Distance - r;
    Heading(i, c, Original(i).ReceiverX, Original(i).ReceiverY);
    const double theta = Theta();
    // Has to follow Heading, which still needs the oldest slot.
    Advance(i, c);
    const double first = Original(1).Distance, last = Original(count_).Distance;
    // A pure along offset in looking-back mode takes its position from the track itself: with a_ =
    // 2 the trace at distance 10 gets the coordinates of the trace nearest to 8. Targets outside
    // the profile fall through to the shift below.
    if (target >= first && target <= last && l_ == 0 && d_ == 0 && r != 0) {
      const TTraceHeaderRecord& s = Original(Nearest(target));
      h.ShotX = s.ShotX;
      h.ShotY = s.ShotY;
      h.ReceiverX = s.ReceiverX;
      h.ReceiverY = s.ReceiverY;
      h.CmpX = s.CmpX;
      h.CmpY = s.CmpY;
      return;
    }
    const double ex = r * std::cos(theta), ey = r * std::sin(theta);
    h.ReceiverX = h.ReceiverX - ex;
    h.ReceiverY = h.ReceiverY - ey;
    h.ShotX = h.ShotX - ex;
    h.ShotY = h.ShotY - ey;
    h.CmpX = h.CmpX - ex;
    h.CmpY = h.CmpY - ey;
  }

  std::vector<TTraceHeaderRecord>& h_;
  const std::vector<TTraceHeaderRecord> original_;
  std::int32_t count_;
  float a_ = 0, l_ = 0;
  int n_ = 1, d_ = 0, half_ = 1, k_ = 0;
  double ax_[kMaxWindow + 1] = {}, ay_[kMaxWindow + 1] = {};
  double dx_ = 0, dy_ = 0;
  bool fromFile_ = false;
  std::vector<TOffsetLine> lines_;
  std::size_t line_ = 0;
};

} // namespace

bool CorrectOffsetAlongProfile(std::vector<TTraceHeaderRecord>& headers,
                               const TOffsetCorrectionParameters& p) {
  if (headers.empty()) return true;
  TOffsetRun run(headers, p);
  if (!run.SetUp()) return false;
  run.Run();
  return true;
}

void AppendOffsetCorrectionStep() {
  TProcessingStepRecord& step = StepGlobals.AppliedProcessingStep;
  ClearProcessingFlowEntry(step);
  StoreShortString(step.Name, 20, "correct for offset");
  AppendProcessingFlowStep(step, Header.ProcessingFlow);
}
