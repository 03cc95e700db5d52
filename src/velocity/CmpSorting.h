// The CMP panel's work on the geometry of a multichannel line: the index
// file *.IN1 of its sort numbers, the numbering with progress and index,
// the geometry written back into the trace headers, the traces of one
// ensemble and their order, the chosen ensembles sorted into the scratch
// profile DUMMYDAT.DAT for display, and one raw profile per ensemble
// (ROHDATA/CMP_0007.DAT ...) for the velocity analysis. The geometry is
// that of geometry/CmpGeometry (the global `CmpGeometry`).
#pragma once
#include "geometry/CmpGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

// The sorting the panel's group "CMP", "shot", "receiver", "offset" chose.
enum class TEnsembleKind { Cmp, Shot, Receiver, Offset };

struct TCmpSortingGlobals {
  // The index file of the numbers in hand.
  std::string CmpIndexFileName;
  // The traces the numbers cover.
  std::int32_t SortNumberCount = 0;
  // Mean distance between the first traces of successive ensembles, and
  // mean change of the signed offset between successive traces of an
  // ensemble, of the last sort.
  double EnsembleMeanIncrement = 0;
  double EnsembleMeanTraceIncrement = 0;
  // The ensembles extracted for the velocity analysis (names without
  // folder and extension), at most 5000.
  std::vector<std::string> EnsembleFiles;
};
inline TCmpSortingGlobals CmpSorting;

// Which ensembles a run takes: First .. Last by Step, or with FromList the
// checked entries of the panel's ensemble list (entry e is ensemble e).
struct TEnsembleChoice {
  std::int32_t First = 1, Last = 1, Step = 1;
  bool FromList = false;
  std::vector<bool> Checked; // [0] is entry 1
};

// "X.DAT" and "X.05T" share "X.IN1".
std::string CmpIndexFileNameOf(const std::string& dataFile);

// Writes the numbers of every trace as the index file: a count n, then per
// trace its number, shot, receiver, CMP and offset number (little-endian
// 32-bit integers, 4 + 20 n bytes), replacing an earlier file only when
// complete. With "check disk space" on, too little room shows "not enough
// space on disk for saving index file " and writes nothing. False when
// nothing was written.
bool WriteCmpIndexFile(const std::string& fileName, const TCmpGeometry& g);

// The numbers of the index file of dataFile (traceCount traces in the
// profile); the file is rebuilt from the trace headers when it is missing,
// when force is set, when it counts more traces than the profile, and when
// it holds fewer bytes than its count needs or a negative count ("index
// file has been automatically defined"). A file of fewer traces is taken:
// the others keep number 0. False when neither worked.
bool LoadCmpIndexFile(const std::string& dataFile, TCmpGeometry& g, bool force);

// CreateCmpSortNumbers with the profile's bins and the progress window;
// with writeIndex and no Cancel the index file of g.DataFile follows. False
// on Cancel or a failed index file.
bool CreateCmpSortNumbersAndIndex(TCmpGeometry& g, bool writeIndex);

// The traces whose number of the kind is `ensemble`, in trace order, and
// their order within the ensemble: receiver number for shot and CMP
// ensembles, shot number for receiver ensembles, CMP number for offset
// ensembles (a Shell sort over halved gaps, equal keys never swapped
// directly).
void SelectEnsembleTraces(std::int32_t ensemble, TEnsembleKind kind, const TCmpGeometry& g,
                          std::vector<TEnsembleEntry>& list);
void SortEnsembleTraces(TEnsembleKind kind, std::vector<TEnsembleEntry>& list);

// "save geometry": every trace of g.DataFile with the coordinates, offset
// (as distance), CMP, shot and receiver numbers and trace number of the
// arrays; the result is the project's DUMMYDAT.DAT, or with replace the
// line itself (with its parameter file). Only a complete rewrite is put in
// place: after Cancel or a failed write the line stays as it was, the
// changed flag is kept and false is returned.
bool SaveGeometryToTraceHeaders(TCmpGeometry& g, bool replace);

// "show": the chosen ensembles, each sorted, into DUMMYDAT.DAT with trace
// distances 0, 1, ... (a trace repeating the shot and receiver of the one
// before is written once; offsetSign 1 keeps the traces whose receiver lies
// on the positive side, 2 the negative side); g.SortedTraceMap maps the
// written traces back and the mean increments are those of CmpSorting.
// The header globals then describe DUMMYDAT.DAT. False on a refusal or a
// failed write (message shown).
bool SortDataIntoEnsembles(const TEnsembleChoice& choice, TEnsembleKind kind, std::int32_t offsetSign,
                           TCmpGeometry& g);

// "velocity analysis": each chosen ensemble as its own raw profile in
// ROHDATA ("CMP_", "REC_", "SHOT" or "OFFS" and the number with at least 4
// digits), its traces sorted, gaps in the offsets wider than 1.2
// increments filled with zero traces, after the question for the trace
// increment (an empty or cancelled answer, or an increment <= 0, ends it
// with nothing written). The names are appended to CmpSorting.EnsembleFiles.
bool ExtractEnsembleForVelocityAnalysis(const TEnsembleChoice& choice, TEnsembleKind kind, TCmpGeometry& g);

// Which coordinate difference signs an offset: the larger of x and y (the
// ensembles extracted for the velocity analysis) or x alone (the NMO of a
// line).
enum class TOffsetSign { LargerAxis, XAxis };

// The signed offset of a trace in an ensemble of the kind, from its header:
// twice the midpoint-receiver distance for CMP ensembles, the source-receiver
// distance for shot and receiver ensembles (seen from the source or from the
// receiver), the plain distance for offset ensembles, which have no side.
double SignedEnsembleOffset(TEnsembleKind kind, const TTraceHeaderRecord& h, TOffsetSign sign);

// The ensembles a choice visits, in order.
std::vector<std::int32_t> ChosenEnsembles(const TEnsembleChoice& choice);
