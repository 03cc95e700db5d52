// Model files *.MOD: the 5,061,219 bytes of the model record followed by
// the 292 bytes of the FD record, and the three older forms told by their
// sizes (117-byte header, 51, 201 or 501 older layers of 8,102 bytes, the FD
// record). There is no signature: the size alone tells the form. A file is
// read into a scratch record and taken only when every count lies in its
// range and every value is finite; writes replace the file only when whole.
// Also the model between two models at different cross-line positions.
#pragma once
#include "model/ModelParameters.h"
#include "modelling/ModelRecord.h"

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::int64_t kModelFileSize = 5061511;
inline constexpr std::int64_t kModelRecordSize = 5061219;
inline constexpr std::int64_t kOldLayerSize = 8102;
inline constexpr std::int64_t kModelHeaderSize = 117;
inline constexpr std::int64_t kFDRecordSize = 292;
// The sizes of the older forms and their layer counts.
inline constexpr std::int64_t kOldModelFileSizes[3] = {413611, 1628911, 4059511};
inline constexpr int kOldModelLayerCounts[3] = {51, 201, 501};

// What a model file held: the model and, when the file has the 292-byte
// tail, the FD record.
struct TModelFileContent {
  bool HasParameters = false;
  TFDParameterRecord Parameters;
};

// Parses the bytes of a model file of any form into model (which is reset
// first: layer 0 and everything the file does not hold stay cleared).
// False when a count lies outside its range (0..250, 0..100 in the older
// forms) or a value of the header or of a valid point is not finite; model
// is then in an undefined state (callers parse into a scratch record).
bool ParseModelFile(std::string_view bytes, TModelRecord& model, TModelFileContent& content);

// True for the sizes a whole model file has: the current form with or
// without its FD record (or longer), and the three older forms.
bool IsWholeModelFileSize(std::int64_t size);

// Reads a model file into model. On an unopenable or refused file the error
// "error during assigning model datafile " + name and false (a file of no
// whole form's size adds " - the file is incomplete or of another kind (n of
// 5061511 bytes)"); model and
// ModelParameters stay as they were. Otherwise PushModelUndo(model,
// takeUndo), the file's model with layer 0 cleared, and with withParameters
// the FD record of the file's tail (when it has one) into ModelParameters.
bool LoadModelFile(const std::string& fileName, bool withParameters, TModelRecord& model, bool takeUndo);

// The bytes of a model file: the current form, or with oldFormat the older
// 501-layer form (points beyond 100 dropped, counts limited to 100).
std::string ModelFileBytes(const TModelRecord& model, const TFDParameterRecord& parameters, bool oldFormat);

// The older 501-layer block (4,059,219 bytes, without the FD record).
std::string WriteOldModelFile(const TModelRecord& model);

// Writes the model file through a scratch file. On failure the error
// "error during writing model datafile " + name and false, the old file
// untouched.
bool SaveModelFile(const std::string& fileName, const TModelRecord& model, const TFDParameterRecord& parameters,
                   bool oldFormat);

// The model at cross-line position y between model A (its y coordinate yA)
// and model B; layers of exactly 250 points. Copies ModelUndoCopy when the
// result was interpolated.
void InterpolateModelAtY(TModelRecord& result, const TModelRecord& a, const TModelRecord& b, float y);
