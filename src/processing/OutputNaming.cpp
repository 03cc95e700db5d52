/*
 * Derives a step's output data and parameter file names from the input name, the processing label
 * and the project directory, and can make a saved input current again. Results go into shared
 * globals, so label and directory must be set before MakeProcessedFileName runs.
 */
#include "processing/OutputNaming.h"

#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Paths.h"

std::string ProcessingLabelText(std::int32_t label) {
  std::string text = std::to_string(label);
  while (text.size() < 2)
    text.insert(text.begin(), '0');
  return text.substr(0, 2);
}

std::string UpperCaseFileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, start) + UpperCaseAnsi(path.substr(start));
}

void MakeProcessedFileName() {
  std::string& input = Header.DataFileNames[1];
  input = UpperCaseFileNamePart(input);
  const std::string label = ProcessingLabelText(StepGlobals.ProcessingLabel);
  const std::string filePart = platform::ExtractFileName(input);
  // Without a "." find returns npos and the whole name becomes the base.
  ProjectTree.DataFileBaseName = filePart.substr(0, filePart.find('.'));
  const std::string folder = ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA");
  // Input line1.dat with label 3 gives LINE1.03T, and swapping the last letter gives LINE1.03R.
  // Each name is resolved separately, since either file may already exist in another case.
  const std::string data =
      platform::JoinPath(folder, UpperCaseAnsi(ProjectTree.DataFileBaseName + "." + label + "T"));
  TraceIo.OutputDataFileName = platform::ResolveExisting(data);
  Header.OutputParameterFileName = platform::ResolveExisting(data.substr(0, data.size() - 1) + "R");
}

bool OutputNameEqualsInput(const std::string& inputDataFile, const std::string& outputDataFile) {
  return platform::SamePath(inputDataFile, outputDataFile);
}

void RestoreOriginalInputFile() {
  const std::string& saved = ProjectNameInputs.SavedInputDataFileName;
  // Without a saved name the current input and header stay untouched.
  if (saved.empty()) return;
  Header.DataFileNames[1] = saved;
  Header.ParameterFileName = ParameterFileNameOf(saved);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 1, 0);
}
