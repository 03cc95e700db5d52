// The profile header: the header globals (model/HeaderGlobals.h) and the
// parameter file (`TFileHeaderRecord`, 3568 bytes; the older
// 2196-byte form is converted on reading) in which a profile keeps them.
// One instance, `Header`; `Header = THeaderGlobals{}` gives a blank state for
// tests, `ResetFileHeaderGlobals` the defaults of a new profile.
#pragma once
#include "model/HeaderGlobals.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kFileHeaderRecordSize = 3568;
inline constexpr int kLegacyFileHeaderRecordSize = 2196;

// Byte images of the two stored forms.
struct TFileHeaderRecord {
  std::array<unsigned char, kFileHeaderRecordSize> Bytes{};
};
struct TLegacyFileHeaderRecord {
  std::array<unsigned char, kLegacyFileHeaderRecordSize> Bytes{};
};

// Reading and writing the parameter files of file slots 0..3.
void ReadFileHeaderRecord(int slot, int decodeMode, int file);
// The header of DataFileNames[slot] (decode mode 0, or 1 to keep the display
// settings). A data file whose name derives to itself ("X.PAR", "X.05R") is
// refused with HeaderReadFailed, so that no later write can replace it.
void ReadHeaderOfDataFile(int slot);
void ReadHeaderOfDataFileKeepDisplay(int slot);
// Returns false (and sets Header.HeaderWriteFailed) when a file could not be
// written: no space (with the check on), a write error, or a target that is
// the data file of a display slot or the output data file. Each file is
// replaced only when complete; an empty target name is skipped.
bool WriteFileHeaderRecord(bool flag);
bool WriteLegacyFileHeaderRecord(bool flag);
// Puts a finished data file (written under dataScratch) and its parameter
// file, the header globals encoded, in place together: the folder never
// holds new data with earlier parameters or the other way round. The target
// checks and messages are those of WriteFileHeaderRecord; DataFailed leaves
// both earlier files as they were, the caller shows its data message. The
// scratch file is gone afterwards either way.
enum class TPairCommit { Done, DataFailed, ParameterFailed };
TPairCommit CommitDataWithParameterFile(const std::string& dataScratch, const std::string& dataTarget,
                                        const std::string& parameterTarget);

void DecodeFileHeaderRecord(const TFileHeaderRecord& record, int slot, int decodeMode);
void EncodeFileHeaderRecord(TFileHeaderRecord& record);
void ClearFileHeaderRecord(TFileHeaderRecord& record);
void ConvertLegacyFileHeader(TFileHeaderRecord& record, const TLegacyFileHeaderRecord& legacy);
void ConvertToLegacyFileHeader(const TFileHeaderRecord& record, TLegacyFileHeaderRecord& legacy);

void ResetFileHeaderGlobals();
void SetDefaultXAxisName();
void SetDefaultYAxisName();
void SetFrequencyAxisName(bool xAxis);
void SetTimeDimensionFromImportFormat();
void SetDefaultPlotScaleForImportFormat();

void ComputeTraceIncrementFromCoordinates(int traceCount);
void GetProfileCoordinateRange(double& start, double& end);
void SetProfileCoordinateRange(double start, double end);
void GetConstantCoordinateRange(double& start, double& end);
void SetConstantCoordinateRange(double start, double end);
void ShiftConstantCoordinateRange(float offset);

void ReadCommentMarkerText(std::string& text, int markerCode);

// The parameter file of a data file: "X.DAT" -> "X.PAR", "X.05T" -> "X.05R".
std::string ParameterFileNameOf(const std::string& dataFileName);
