// The velocity adaptation list (VelocityFunctions.AdaptationItems, at most
// 500 items in use) and its files: the binary block *.hyp (40-byte header
// and 500 items of 56 bytes, 28040 bytes; the old form holds 100 items in
// 5640 bytes) and the ASCII column forms. The list's first header word is
// VelocityFunctions.AdaptationTimeScale, the x weight of the 2D model.
#pragma once
#include "signal/VelocityFile1D.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t kAdaptationFileBytes = 40 + 500 * sizeof(TAdaptationItemRecord);
inline constexpr std::size_t kOldAdaptationFileBytes = 40 + 100 * sizeof(TAdaptationItemRecord);

// The second header word (1 after a reset) and the reserved header bytes,
// written as held.
struct TAdaptationListHeader {
  float HeaderValue2 = 1;
  std::uint8_t Reserved[32]{};
};
inline TAdaptationListHeader AdaptationListHeader;

// Kinds of TAdaptationItemRecord::ItemType.
enum TAdaptationKind : std::int32_t {
  kDiffractionItem = 0,
  kReflectionItem = 1,
  kLineItem = 2,
  kTwoPointItem = 3,
  kCoreItem = 4,
  kInterceptItem = 5,
};

// The columns the ASCII save writes: by the mode the 2D window is in.
enum class TAdaptationColumns { Standard, Intercept, Vsp };

// Kind 0, window 1, width 50, angle 90, every other field 0.
void ResetAdaptationItem(TAdaptationItemRecord& item);
// Empties the list; both header words 1.
void ResetAdaptationItems();
// Velocity above 0, or a kind that needs no velocity (lines, cores, ...).
bool AdaptationItemInUse(const TAdaptationItemRecord& item);

// The 28040-byte block of the list as the binary file holds it.
std::string AdaptationFileBlock();

// FilterIndex 2 writes the ASCII columns, any other the binary block (with
// xWeight as its first word). The binary save refuses a disk without room
// for the block ("not enough space on disk", with Settings.CheckDiskSpace).
// A file that cannot be written: "error during assignment of file <name>".
void SaveAdaptationFile(bool& Failed, const std::string& FileName, std::int32_t FilterIndex,
                        TAdaptationColumns columns, float xWeight);

// Appends the items in use of a binary file (up to the first unused one,
// while the list has room). A file of neither size: "filesize not correct
// of file <name>", nothing changes. XWeight := the list's x weight.
void ReadAdaptationFile(const std::string& FileName, bool& Failed, float& XWeight, bool ResetFirst);
// Appends the items of an ASCII file: per line skip, trace number, time,
// velocity; lines without three numbers are skipped.
void ReadAdaptationAsciiFile(const std::string& FileName, bool& Failed, float& XWeight, std::int32_t Width,
                             bool ResetFirst);

// The name the save writes for a chosen name: an extension other than
// "HYP" (any case) is replaced by "ASC" (filter 2) or "HYP".
std::string AdaptationSaveName(const std::string& chosen, std::int32_t FilterIndex);

// Number (1-based) of the item in use nearest on screen to (X, T) in the
// geometry of display window w; 0 when none.
std::int32_t FindNearestAdaptationItem(std::int32_t w, float X, float T);

// One edit of the list by the window's mouse mode.
enum class TAdaptationEditAction { None, Add, Remove, Change };
struct TAdaptationEdit {
  TAdaptationEditAction Action = TAdaptationEditAction::None;
  std::int32_t Kind = kDiffractionItem;
  // Window 10 and 11 (the fixed-array viewer) are stored as 1 and 2.
  std::int32_t Window = 1;
  std::int32_t Width = 50;
  float Velocity = 0, X = 0, T = 0;
  // Radius and angle; the first clicked point for kinds 3 and 5.
  float Radius = 0, Angle = 90;
};
// Applies the edit; adds nothing at 500 items; remove and change work on
// the item nearest to (X, T) and do nothing on an empty list.
void EditAdaptationItem(const TAdaptationEdit& edit);

// The layers of a 1D velocity file from intercept or VSP items: for item
// k the nodes (z(k-1), v(k)) and (z(k), v(k)) with z(k) the item's depth
// (T2) and z(0) = 0; with more than one item the last lower depth is
// 1.2 x z(n-1). Count is set for WriteVelocityFile1D (nodes - 1).
void InterceptVelocityNodes(const std::vector<TAdaptationItemRecord>& items, TVelocityNodes& depths,
                            TVelocityNodes& velocities, std::int32_t& count);
