// What the velocity-analysis model does to the ensemble on screen: its
// traces corrected for normal moveout with the model's velocities (or, for
// VSP data, muted to a corridor after the direct arrival and shifted by it),
// their stack trace, the stack traces of the neighbouring ensembles, and the
// corrected ensemble as the profile DUMMY.DAT of the project (window 10).
#pragma once
#include "model/HeaderGlobals.h"
#include "velocity/TraceRecordHead.h"

#include <cstdint>
#include <string>
#include <vector>

struct TAnalysisNmoGlobals {
  // The stack trace of the last correction, samples at [1..ns].
  std::vector<float> TraceSamples2;
  // Traces the last correction processed.
  std::int32_t ProcessedTraces = 0;
  // The corrected ensemble (window 10) and the neighbours' stacks (window 11).
  std::string NmoCorrectedFileName;
  std::string AdjacentStackFileName;
};
inline TAnalysisNmoGlobals AnalysisNmo;

// <project>/DUMMY.DAT, <project>/DUMMYDA1.DAT, <project>/DUMMYUP.DAT.
std::string NmoCorrectedEnsembleFile();
std::string AdjacentStackFile();
std::string UpgoingEnsembleFile();
// The upgoing waves of the ensemble in slot 8 (an fk filter over the whole
// ensemble that keeps the negative wavenumbers) written as
// UpgoingEnsembleFile() with its parameter file; false when the filter run
// failed or was stopped (nothing is left under that name then). The header
// is that of slot 8 again afterwards.
bool FilterUpgoingWaves();

// Corrects traces AnalysisFirstTrace..AnalysisLastTrace of the ensemble
// file by the model and stacks them into TraceSamples2; with write the
// corrected traces become DUMMY.DAT with its parameter file. The header
// globals then describe the ensemble with its processed trace count. A
// layer with a non-positive velocity stops with "velocity <= 0": nothing
// of DUMMY.DAT is left then. False when nothing was corrected.
bool ApplyNmoCorrection(const std::string& ensembleFile, bool write);

// The NMO view and the neighbours' stacks of one redraw put in place by one
// commit of their four files (its synchronous flushes once, not per pair).
// While one lives, ApplyNmoCorrection(…, true) and StackAdjacentEnsembles
// return true with their finished files still under scratch names; Commit
// puts them in place together and makes them the views' files (windows 10
// and 11). False (with the message of the NMO view's data where it was one
// of them) leaves every earlier file as it was and names no view. What was
// not committed is removed when it ends. One made while another lives (a
// redraw inside a redraw) keeps and commits only its own views.
class TNmoViewsCommit {
public:
  TNmoViewsCommit();
  ~TNmoViewsCommit();
  TNmoViewsCommit(const TNmoViewsCommit&) = delete;
  TNmoViewsCommit& operator=(const TNmoViewsCommit&) = delete;
  bool Commit();
  // The records of the view that Commit put in place for window slot (10,
  // 11), as its file holds them, while this lives; null for none.
  const std::vector<unsigned char>* Records(std::int32_t slot) const;

private:
  bool committed_[2] = {false, false};
};

// The stack trace of a completed ApplyNmoCorrection with what writing it
// among the neighbours' stacks needs (the ensemble's header, profile start
// and last record head). Valid while the model and the analysis settings
// stay as they were for that correction.
struct TNmoStackTrace {
  std::string EnsembleFile, Input;
  std::vector<float> Samples;
  std::int32_t Count = 0, Ns = 0, Length = 0;
  THeaderGlobals Header;
  double ProfileStart = 0;
  TRecordHead Last;
};
// That of the last ApplyNmoCorrection that corrected its ensemble without a
// stop (empty EnsembleFile when there was none).
const TNmoStackTrace& LastNmoStackTrace();

// One stack trace per listed ensemble (in the given order) into
// DUMMYDA1.DAT; false when no trace was written. A listed ensemble that
// is shown's ensemble takes shown's stack trace instead of being read and
// corrected again (the same bytes).
bool StackAdjacentEnsembles(const std::vector<std::string>& ensembleFiles, const TNmoStackTrace* shown = nullptr);
