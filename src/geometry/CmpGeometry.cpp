#include "geometry/CmpGeometry.h"

#include "datafile/TraceRecord.h"
#include "geometry/TraceHeaderImport.h"
#include "geometry/TraceHeaderUpdate.h"

#include <algorithm>
#include <cmath>

namespace {

double Spread(const std::vector<double>& v) {
  if (v.empty()) return 0;
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  return std::fabs(*hi - *lo);
}

// One kind of number: the coordinates that decide it and whether a trace
// joins the bin of the trace found first.
struct TNumbering {
  const std::vector<double>* Main;
  const std::vector<double>* Other;
  std::vector<std::int32_t>* Numbers;
  TSortNumberRange* Range;
  bool (*Joins)(double dMain, double dOther, double bin);
  double Bin;
  std::int32_t Next = 1;
};

bool Equal(double dMain, double dOther, double) { return dMain == 0 && dOther == 0; }
bool WithinDistance(double dMain, double dOther, double bin) { return std::hypot(dMain, dOther) <= bin; }
bool WithinOffset(double dMain, double, double bin) { return std::fabs(dMain) <= bin; }

// One round of one kind from trace `from` on: the lacking trace with the
// smallest main coordinate (a later equal one wins) opens the next bin.
void NumberOneBin(TNumbering& k, std::size_t from) {
  std::vector<std::int32_t>& numbers = *k.Numbers;
  std::size_t found = numbers.size();
  for (std::size_t i = from; i < numbers.size(); ++i)
    if (numbers[i] == 0 && (found == numbers.size() || (*k.Main)[i] <= (*k.Main)[found])) found = i;
  if (found == numbers.size()) return;
  const double m = (*k.Main)[found], o = k.Other ? (*k.Other)[found] : 0;
  bool given = false;
  for (std::size_t i = from; i < numbers.size(); ++i) {
    if (numbers[i] != 0) continue;
    if (k.Joins((*k.Main)[i] - m, k.Other ? (*k.Other)[i] - o : 0, k.Bin)) {
      numbers[i] = k.Next;
      given = true;
    }
  }
  if (given) k.Range->Highest = k.Next++;
}

} // namespace

bool ReadGeometryFromTraceHeaders(const std::string& dataFile, TCmpGeometry& g) {
  g = TCmpGeometry{};
  ReadParameterFileOfDataFile(dataFile);
  std::vector<TTraceHeaderRecord> headers;
  if (!ReadAllTraceHeaders(dataFile, headers)) return false;
  g.DataFile = dataFile;
  bool midpoints = false;
  for (const TTraceHeaderRecord& h : headers) {
    g.ShotX.push_back(h.ShotX);
    g.ShotY.push_back(h.ShotY);
    g.ReceiverX.push_back(h.ReceiverX);
    g.ReceiverY.push_back(h.ReceiverY);
    g.CmpX.push_back(h.CmpX);
    g.CmpY.push_back(h.CmpY);
    g.Distances.push_back(h.Distance);
    midpoints = midpoints || h.CmpX != 0 || h.CmpY != 0;
  }
  // A file without midpoints gets those of its shots and receivers.
  if (!midpoints)
    for (std::size_t i = 0; i < headers.size(); ++i) {
      g.CmpX[i] = (g.ShotX[i] + g.ReceiverX[i]) / 2;
      g.CmpY[i] = (g.ShotY[i] + g.ReceiverY[i]) / 2;
    }
  ComputeGeometryOffsets(g);
  const std::size_t n = headers.size();
  g.ShotNumbers.assign(n, 0);
  g.ReceiverNumbers.assign(n, 0);
  g.CmpNumbers.assign(n, 0);
  g.OffsetNumbers.assign(n, 0);
  return true;
}

void ComputeGeometryOffsets(TCmpGeometry& g) {
  g.Offsets.resize(g.ShotX.size());
  for (std::size_t i = 0; i < g.ShotX.size(); ++i)
    g.Offsets[i] = std::hypot(g.ReceiverX[i] - g.ShotX[i], g.ReceiverY[i] - g.ShotY[i]);
}

void CreateCmpSortNumbers(TCmpGeometry& g, double cmpBin, double offsetBin) {
  const std::size_t n = g.ShotX.size();
  for (auto* v : {&g.ShotNumbers, &g.ReceiverNumbers, &g.CmpNumbers, &g.OffsetNumbers})
    v->assign(n, 0);
  g.ShotRange = g.ReceiverRange = g.CmpRange = g.OffsetRange = TSortNumberRange{};
  const bool shotsAlongY = Spread(g.ShotY) > Spread(g.ShotX);
  const bool receiversAlongY = Spread(g.ReceiverY) > Spread(g.ReceiverX);
  TNumbering kinds[] = {
      {shotsAlongY ? &g.ShotY : &g.ShotX, shotsAlongY ? &g.ShotX : &g.ShotY, &g.ShotNumbers, &g.ShotRange,
       Equal, 0},
      {receiversAlongY ? &g.ReceiverY : &g.ReceiverX, receiversAlongY ? &g.ReceiverX : &g.ReceiverY,
       &g.ReceiverNumbers, &g.ReceiverRange, Equal, 0},
      {shotsAlongY ? &g.CmpY : &g.CmpX, shotsAlongY ? &g.CmpX : &g.CmpY, &g.CmpNumbers, &g.CmpRange,
       WithinDistance, cmpBin},
      {&g.Offsets, nullptr, &g.OffsetNumbers, &g.OffsetRange, WithinOffset, offsetBin},
  };
  // Each round scans from the first trace still lacking a number.
  std::size_t from = 0;
  for (std::size_t round = 0; round < n && from < n; ++round) {
    for (TNumbering& k : kinds)
      NumberOneBin(k, from);
    while (from < n && g.ShotNumbers[from] != 0 && g.ReceiverNumbers[from] != 0 && g.CmpNumbers[from] != 0 &&
           g.OffsetNumbers[from] != 0)
      ++from;
  }
}

void LoadCmpGeometryTrace(const TCmpGeometry& g, std::int32_t n, TTraceHeaderRecord& h) {
  if (n < 1 || n > g.Count()) return;
  const auto i = static_cast<std::size_t>(n - 1);
  h.ShotX = g.ShotX[i];
  h.ShotY = g.ShotY[i];
  h.ReceiverX = g.ReceiverX[i];
  h.ReceiverY = g.ReceiverY[i];
  h.CmpX = g.CmpX[i];
  h.CmpY = g.CmpY[i];
  h.Distance = g.Distances[i];
}

void StoreCmpGeometryTrace(TCmpGeometry& g, std::int32_t n, const TTraceHeaderRecord& h) {
  if (n < 1 || n > g.Count()) return;
  const auto i = static_cast<std::size_t>(n - 1);
  g.ShotX[i] = h.ShotX;
  g.ShotY[i] = h.ShotY;
  g.ReceiverX[i] = h.ReceiverX;
  g.ReceiverY[i] = h.ReceiverY;
  g.CmpX[i] = h.CmpX;
  g.CmpY[i] = h.CmpY;
  g.Distances[i] = h.Distance;
}
