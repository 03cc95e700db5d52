// The two further parameter records of the modelling window, beside the FD
// record (model/ModelParameters): the tomography record, stored as the one
// 334-byte record of MODEL/<name>.TOR and read by the tomography drivers,
// and the ray-tracing record, held in memory only, which the ray tracers of
// the modelling window and of processing read.
#pragma once
#include <cstdint>
#include <string>

// Packed, little-endian; several fields lie at odd offsets. Text fields are
// length-prefixed strings of at most 20 characters in 21 bytes. The offsets
// are the ones the .TOR file holds.
struct __attribute__((packed)) TTomographyParameterRecord {
  float XMin = 0, XMax = 0, ZMin = 0, ZMax = 0, YMin = 0, YMax = 0; // 0..20
  float SpaceIncrement = 0;                                         // 24
  std::int32_t IntervalsX = 0, IntervalsZ = 0, IntervalsY = 0;      // 28, 32, 36
  std::int32_t MaxIterations = 0;                                   // 40
  std::int32_t ConvergenceSearch = 0;                               // 44
  std::int32_t WaveCode = 0;                                        // 48
  std::int32_t StartCurvedRay = 0;                                  // 52
  std::int32_t AverageX = 0, AverageZ = 0;                          // 56, 60
  std::uint8_t Spare64[4] = {};                                     // 64
  float DefaultModelChange = 0, ModelChangeA = 0, ModelChangeB = 0; // 68, 72, 76
  float MaxTime = 0, Threshold = 0, DefaultDataVariance = 0;        // 80, 84, 88
  std::uint8_t StatCriterium = 0;                                   // 92
  std::uint8_t CheckNoRayArea = 0;                                  // 93
  std::uint8_t SpareFlag = 0;                                       // 94: straight-ray flag of the 2D driver
  std::uint8_t Tomography3D = 0;                                    // 95
  std::uint8_t Beam = 0, BeamWeight = 0;                            // 96, 97
  std::uint8_t CurvedRay = 0, ForceIteration = 0;                   // 98, 99
  std::uint8_t StartModelName[21] = {};                             // 100
  std::uint8_t FinalModelName[21] = {};                             // 121
  float ShowRayMinVelocity = 0, ShowRayMaxVelocity = 0;             // 142, 146
  std::int32_t Spare150 = 0;                                        // 150
  std::int32_t ShowRayStep = 0;                                     // 154
  std::int32_t MaxBeamWidth = 0;                                    // 158
  float MaxVelocity = 0, MinVelocity = 0;                           // 162, 166
  std::uint8_t Spare170[24] = {};                                   // 170
  float RayXMin = 0, RayXMax = 0;                                   // 194, 198
  float RayYMin = 0, RayYMax = 0;                                   // 202, 206
  float RayZMin = 0, RayZMax = 0;                                   // 210, 214
  std::uint8_t Spare218[8] = {};                                    // 218
  std::uint8_t FixFirstLayer = 0;                                   // 226
  std::uint8_t MaxChangeForNewBestModel = 0;                        // 227
  std::uint8_t Spare228[106] = {};                                  // 228
};
static_assert(sizeof(TTomographyParameterRecord) == 334, "the .TOR record is 334 bytes");

// The ray-tracing record. Kinds: 0 network, 1 FD-Vidale, 2 wavefront
// inversion; discretisation low 4, med. 2, high 1.
struct TRayParameterRecord {
  double XMin = 0, XMax = 0, ZMin = 0, ZMax = 0, YMin = 0, YMax = 0;
  double RasterIncrement = 0;
  std::int32_t Nx = 0, Nz = 0, Ny = 0;
  double SourceX = 0, SourceZ = 0, SourceY = 0;
  double ReceiverXStart = 0, ReceiverZStart = 0, ReceiverYStart = 0;
  double ReceiverXEnd = 0, ReceiverZEnd = 0, ReceiverYEnd = 0;
  std::int32_t RayTracingKind = 0;
  std::int32_t OutputStep = 1;
  std::int32_t WaveCode = 0;
  std::int32_t RayDiscretisation = 4;
  std::int32_t SourceFitLimit = 40;
  std::int32_t Iterations = 1;
  std::int32_t NetStarSize = 10;
  std::uint8_t Podvin = 0, CalculateRays = 1, ExactRays = 1, SmoothRays = 0, Topography = 0;
  std::string ModelName;  // at most 40 characters
  std::string OutputName; // at most 40 characters
};

inline constexpr int kTomographyNameLength = 20;
inline constexpr int kRayNameLength = 40;

inline TTomographyParameterRecord TomographyParameters;
inline TRayParameterRecord RayParameters;

// The window's start values of the tomography record: everything 0 except
// 10 iterations, convergence search 5, curved rays from iteration 1, model
// change 50 %, changes A 1 and B 0.1, time 1000, threshold 0.001, data
// variance 0.01, beam width 10, and statistical criterion, no-ray check and
// curved rays on.
void InitTomographyParameters(TTomographyParameterRecord& rec);
// The start values of the ray record (its member defaults; the ranges,
// source and receivers cleared, both names empty).
void InitRayParameterRecord(TRayParameterRecord& rec);

std::string TomographyStartModelName(const TTomographyParameterRecord& rec);
std::string TomographyFinalModelName(const TTomographyParameterRecord& rec);
void SetTomographyModelNames(TTomographyParameterRecord& rec, const std::string& start, const std::string& final);

// <project>/MODEL/<name>.TOR; "" for an empty or unsafe name.
std::string TomographyParameterFileName(const std::string& name);

// Writes the 334 bytes as the whole file (through a scratch file). False
// with "error during writing file " + name shown when it cannot be written;
// an empty name writes nothing and returns true.
bool WriteTomographyParameterFile(const TTomographyParameterRecord& rec, const std::string& name);
// Reads one record. A missing file, or one shorter than 334 bytes, leaves
// rec as it was (false). Length bytes above 20 are cut to 20.
bool ReadTomographyParameterFile(TTomographyParameterRecord& rec, const std::string& name);
