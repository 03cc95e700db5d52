// The normalize table of the 3D window (NormalizeTable of
// volume3d/Volume3DOperations.h): up to 10 boxes of the volume, each with a
// constant factor or a time-dependent curve against the reference curve of
// record 0; the generation of factors and curves, its use on one shown cut
// and the project file "normalize3DCuts.fil".
//
// The file, little-endian, no header: the mode (int32), then for records 0
// to 10 a 36-byte record (x, y and z ranges as int32, factor and smoothing
// length as float32, an int32 that is non-zero exactly when the record's
// curve of 65537 float32 values follows).
//
// Ranges come from the user and from that file: every use clamps them to
// the volume's counts and curve indexes to 0..65536.
#pragma once
#include "volume3d/CutBufferFilters.h"
#include "volume3d/Volume3DArray.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kNormalize3DCutFileName = "normalize3DCuts.fil";
inline constexpr std::int32_t kNormalizeCurveLength = 65537; // indexes 0..65536
inline constexpr std::int32_t kNormalizeRecordBytes = 36;
inline constexpr std::int32_t kNormalizeBoxes = 10;

// <project>/normalize3DCuts.fil.
std::string Normalize3DCutFilePath();

// Every record 0..10 without a curve gets one of 65537 zeros; true when any
// was made.
bool EnsureNormalize3DCurves();
bool Normalize3DCurvesExist();

// Records 0..10: ranges 0, z window 1..countZ, factor 1, curve values
// 0..countZ cleared; smoothing lengths and the mode stay (the caller sets
// the mode).
void ResetNormalize3DTable(std::int32_t countZ);

// The mean |value| per sample over the traces of x1..x2, y1..y2 (clamped
// to the volume) into curve (cleared first; may be null), samples z1..z2,
// in mode 1 the whole trace; the result is the mean of the curve over those
// samples. In mode 1 the curve is then smoothed by a running median over
// -(L div 2)..+(L div 2) samples, L = round(smoothRange / timeIncrement) + 1
// (1..2048), edges repeated.
double ComputeMeanAmplitudeCurve3D(const T3DSmallIntArray& volume, std::int32_t x1, std::int32_t x2, std::int32_t y1,
                                   std::int32_t y2, std::int32_t z1, std::int32_t z2, std::int32_t mode,
                                   float smoothRange, float timeIncrement, std::vector<float>* curve);

// Reference curve over the whole x-y area and curve of box n; the box's
// factor becomes mean0 / mean_n when mean_n > 0 (else it stays).
void GenerateNormalize3DBox(std::int32_t n, const T3DSmallIntArray& volume, float timeIncrement);

// The first box 1..10 whose x and y ranges hold (x, y); 0 for none.
std::int32_t Normalize3DBoxOf(std::int32_t x, std::int32_t y);

// The axes of a shown cut: which of cut number, column h and row v are the
// x, y and sample numbers.
enum class TNormalizeCutAxes { XCut, YCut, Slice };

// The table applied to the cut in buffer[1..width][1..height]: mode 0
// multiplies by the box's factor and rounds, mode 1 by reference[t] /
// curve[t] where curve[t] > 0; points in no box stay.
void ApplyNormalize3DToCut(TCutBufferGlobals& buffer, TNormalizeCutAxes axes, std::int32_t cut, std::int32_t width,
                           std::int32_t height);

// Writes mode, records and the curves that exist through a scratch file;
// false, the old file kept, when anything failed.
bool WriteNormalize3DCutFile(const std::string& path);

// Reads what the file covers; a curve the file holds while the record has
// none in memory is skipped. False when it cannot be opened.
bool ReadNormalize3DCutFile(const std::string& path);
