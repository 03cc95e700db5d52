/*
 * Runs the automatic picking on the primary line or over a batch of profiles. The batch treats the
 * files one after the other through the same global header and the same pick set, so each file's
 * picks must be written before the next one starts. For a single line the picks just stay in that
 * set.
 */
#include "analysis2d/AutoPickRuns.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/SlotLoading.h"
#include "base/ShortString.h"
#include "datafile/ProfileUtilities.h"
#include "graphics/PickDrawing.h"
#include "interpretation/PickFiles.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

TImage* BoxImage(bool work) {
  // The pointer is borrowed; the box keeps ownership of both images.
  TDataAnalysisBox& b = DataAnalysisBox(1);
  return work ? b.Work.get() : b.Image.get();
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// The set header of a batch pick file: the profile's dimensions and name.
void FillPickSetHeader(const std::string& dataFile, std::int32_t count) {
  LineGraphHeaderRecord& h = PickSets.ActualPicks.LineGraphHeader;
  h.SRDistance = Header.SRDistance;
  StoreShortString(h.Code1, 40, "");
  StoreShortString(h.DistanceDimension, 20, Header.DistanceDimension);
  StoreShortString(h.TimeDimension, 20, Header.TimeDimension);
  // The name is cut to the 20 characters the header field takes, counted from the front.
  StoreShortString(h.CorrDataFileName, 20, Upper(dataFile).substr(0, 20));
  h.PickColor = static_cast<std::int32_t>(PickDrawing.PickColorPanel);
  h.NoOfPoints = count;
  h.LineGraphCode = 0;
}

void PickOneLine(const std::string& file, const TAutoPickParameterRecord& p, bool servesFixedArray) {
  // The pick set is shared by the whole batch; without clearing it, picks of the previous profile
  // could end up in this one's file.
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  // The name is entered before the reset, which works on the primary line. The fixed-array viewer
  // goes without this reset of the 2D window.
  Header.DataFileNames[1] = file;
  if (!servesFixedArray) Reset1Click(TDataAnalysisSender::Reset1);
  AutoPickTraces(0, file, p, BoxImage(false), BoxImage(true), 1, PickSets.ActualPickCount,
                 PickSets.ActualPicks);
  if (TImage* image = BoxImage(false)) image->Repaint();
  // Positions and coordinates of every pick from the trace headers.
  if (AutoPickHooks.CorrectPicks && PickSets.ActualPickCount > 0) {
    TAutoPickCorrection c;
    // The range counts from 1 and includes its end, so it covers the full set; with no picks it
    // would be empty and the hook is not called.
    c.Type = -1;
    c.First = 1;
    c.Last = PickSets.ActualPickCount;
    AutoPickHooks.CorrectPicks(c, PickSets.ActualPickCount, PickSets.ActualPicks);
  }
  // Read before the set header is filled, because FillPickSetHeader copies distance, dimensions
  // and units out of Header.
  ReadParameterFileOf(file);
  FillPickSetHeader(file, PickSets.ActualPickCount);
  bool error = false;
  WritePickFile(PickSets.ActualPickCount, PickSets.ActualPicks, error, AutoPickBaseName(file));
}

} // namespace

std::string AutoPickBaseName(const std::string& dataFile) {
  // Folder and last extension are dropped: "data/line1.00t" gives "LINE1".
  return Upper(std::filesystem::path(dataFile).stem().string());
}

void AutoPickStartOnPrimaryLine(const TAutoPickParameterRecord& p) {
  // Adds no correction and writes no file, unlike the batch.
  AutoPickTraces(0, Header.DataFileNames[1], p, BoxImage(false), BoxImage(true), 1, PickSets.ActualPickCount,
                 PickSets.ActualPicks);
}

void AutoPickFiles(const std::vector<std::string>& files, const TAutoPickParameterRecord& p,
                   bool servesFixedArray) {
  // A batch needs at least two files; with fewer it ends without a message. The question about
  // deleting old picks is asked once for the whole run.
  if (files.size() < 2) return;
  if (!platform::AskYesNo("all already picksfiles with the profile filename will be deleted - okay?")) return;
  for (const std::string& file : files)
    PickOneLine(file, p, servesFixedArray);
}

void AutoPickSeveralLines(const TAutoPickParameterRecord& p, bool servesFixedArray) {
  std::vector<std::string> files;
  if (!RunOpenFileDialog(Settings.ProjectDirectory, "data files(*.??t)|*.??t", true, files)) return;
  AutoPickFiles(files, p, servesFixedArray);
}
