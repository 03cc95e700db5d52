/*
 * Moves the velocity adaptation list between memory, its binary and ASCII files, and the edits
 * made in a display window. Both readers collect the items of a file in a local vector and pass it
 * to AppendItemsInUse, which keeps the 500-item limit and cuts the list at its first unused item.
 * The list and its x weight live in the global VelocityFunctions, the other header words in
 * AdaptationListHeader, so the calls work on shared state. A freshly reset item counts as unused,
 * which lets it pad the binary block and end the list when the file is read.
 */
#include "interpretation/AdaptationFiles.h"

#include "base/Tokenizers.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/FloatText.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::vector<TAdaptationItemRecord>& Items() { return VelocityFunctions.AdaptationItems; }

std::int32_t Count() { return static_cast<std::int32_t>(Items().size()); }

void AssignmentError(const std::string& name, bool& failed) {
  platform::ShowError("error during assignment of file " + name);
  failed = true;
}

// " d.ddddddddddddddE+dddd": 23 characters, the sign in the first place.
std::string Scientific23(double value) {
  char buffer[64];
  // The sign is taken off here and put back in front, so positive and negative values have the
  // same width. The exponent is rewritten with four digits: 1500 becomes "
  // 1.50000000000000E+0003".
  std::snprintf(buffer, sizeof buffer, "%.14E", std::fabs(value));
  std::string text = buffer;
  const std::size_t e = text.find('E');
  std::string mantissa = text.substr(0, e);
  const char sign = text[e + 1];
  int exponent = std::atoi(text.c_str() + e + 2);
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%04d", sign, exponent);
  return std::string(1, value < 0 ? '-' : ' ') + mantissa + exp;
}

std::string AsciiLine(const TAdaptationItemRecord& item, TAdaptationColumns columns) {
  std::vector<float> values;
  switch (columns) {
  case TAdaptationColumns::Intercept:
    values = {item.T2, item.Velocity, item.X2, item.Mode1, item.Mode2};
    break;
  case TAdaptationColumns::Vsp:
    values = {item.T2, item.Velocity, item.X2, item.Mode2};
    break;
  case TAdaptationColumns::Standard:
    values = {item.X, item.Velocity, item.T};
    break;
  }
  // No separator is written between columns: the sign place of each value keeps positive numbers
  // apart.
  std::string line;
  for (float v : values)
    line += Scientific23(v);
  return line;
}

// Copies the leading items in use of `from` after the list's items while
// it has room, then counts the list anew.
void AppendItemsInUse(const std::vector<TAdaptationItemRecord>& from) {
  auto& items = Items();
  for (const TAdaptationItemRecord& item : from) {
    // Items are taken one by one until the list is full: with 498 in the list and 5 in the file,
    // two are added.
    if (Count() >= kMaxAdaptationItems || !AdaptationItemInUse(item)) break;
    items.push_back(item);
  }
  // The cut runs over the whole list, old items included, so an unused item in the middle drops
  // everything after it.
  const auto firstUnused = std::find_if_not(items.begin(), items.end(), AdaptationItemInUse);
  items.erase(firstUnused, items.end());
}

// Binary mode matters because the caller tells the two file forms apart by the exact byte count.
bool ReadWholeFile(const std::string& name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The window number is clamped, so a number out of range reads the first or last slot instead of
// memory beyond the array.
double WindowValue(const TDisplayWindows::TWindowDoubles& a, std::int32_t w) {
  return a[static_cast<std::size_t>(std::clamp(w, 0, kDisplayWindowCount))];
}

float WindowValue(const TDisplayWindows::TWindowFloats& a, std::int32_t w) {
  return a[static_cast<std::size_t>(std::clamp(w, 0, kDisplayWindowCount))];
}

} // namespace

void ResetAdaptationItem(TAdaptationItemRecord& item) {
  // Kind 0 with velocity 0 makes the item unused until a velocity or another kind is set.
  item = TAdaptationItemRecord{};
  item.ItemType = kDiffractionItem;
  item.WindowNumber = 1;
  item.Field8 = 50;
  item.Mode2 = 90;
}

void ResetAdaptationItems() {
  Items().clear();
  VelocityFunctions.AdaptationTimeScale = 1;
  AdaptationListHeader = TAdaptationListHeader{};
}

bool AdaptationItemInUse(const TAdaptationItemRecord& item) {
  // The kinds are compared by order: from kLineItem (2) upwards an item counts even at velocity 0.
  // A new kind that needs a velocity would have to be tested separately.
  return item.Velocity > 0 || item.ItemType >= 2;
}

std::string AdaptationFileBlock() {
  // Offsets in the block: x weight at 0, second word at 4, reserved bytes at 8, items from 40 on.
  // The items are copied as raw memory, so a change to the layout of TAdaptationItemRecord changes
  // the file format. With 56 bytes per item the third one starts at 152.
  std::string block(kAdaptationFileBytes, '\0');
  const float xWeight = VelocityFunctions.AdaptationTimeScale;
  std::memcpy(block.data(), &xWeight, 4);
  std::memcpy(block.data() + 4, &AdaptationListHeader.HeaderValue2, 4);
  std::memcpy(block.data() + 8, AdaptationListHeader.Reserved, 32);
  // All 500 slots are written whatever the list holds, since the reader accepts fixed sizes only;
  // the reset items behind the list stop the next read.
  for (std::int32_t k = 0; k < kMaxAdaptationItems; ++k) {
    TAdaptationItemRecord item;
    if (k < Count())
      item = Items()[static_cast<std::size_t>(k)];
    else
      ResetAdaptationItem(item);
    std::memcpy(block.data() + 40 + static_cast<std::size_t>(k) * sizeof item, &item, sizeof item);
  }
  return block;
}

void SaveAdaptationFile(bool& Failed, const std::string& FileName, std::int32_t FilterIndex,
                        TAdaptationColumns columns, float xWeight) {
  Failed = false;
  // The ASCII branch returns before the disk check and leaves the stored x weight alone, as the
  // columns have no place for it.
  if (FilterIndex == 2) {
    std::vector<std::string> lines;
    for (const TAdaptationItemRecord& item : Items())
      lines.push_back(AsciiLine(item, columns));
    if (!platform::WriteTextLines(FileName, lines)) AssignmentError(FileName, Failed);
    return;
  }
  if (Settings.CheckDiskSpace) {
    // Free space that cannot be determined is treated like a full disk, and exactly 28040 free
    // bytes are refused too.
    const auto free = platform::FreeSpaceBytes(FileName);
    // A full disk used to skip the save without a word; the user would
    // believe the adaptations kept.
    if (!free || *free <= kAdaptationFileBytes) {
      platform::ShowError("not enough space on disk");
      Failed = true;
      return;
    }
  }
  // AdaptationFileBlock reads the weight from the global, so it must be stored before the block is
  // built. It stays stored if the write fails.
  VelocityFunctions.AdaptationTimeScale = xWeight;
  if (!platform::WriteFileSafely(FileName, AdaptationFileBlock())) AssignmentError(FileName, Failed);
}

void ReadAdaptationFile(const std::string& FileName, bool& Failed, float& XWeight, bool ResetFirst) {
  // The reset comes before the file is opened, so a failed read with ResetFirst leaves an empty
  // list. XWeight gets the weight of the list on every path.
  if (ResetFirst) ResetAdaptationItems();
  Failed = false;
  std::string bytes;
  if (!ReadWholeFile(FileName, bytes)) {
    AssignmentError(FileName, Failed);
    XWeight = VelocityFunctions.AdaptationTimeScale;
    return;
  }
  if (bytes.size() != kAdaptationFileBytes && bytes.size() != kOldAdaptationFileBytes) {
    platform::ShowError("filesize not correct of file " + FileName);
    Failed = true;
    XWeight = VelocityFunctions.AdaptationTimeScale;
    return;
  }
  // The size test above guarantees a whole number of items: 28000 / 56 = 500, or 5600 / 56 = 100
  // in the old form.
  const std::size_t n = (bytes.size() - 40) / sizeof(TAdaptationItemRecord);
  std::vector<TAdaptationItemRecord> fileItems(n);
  std::memcpy(fileItems.data(), bytes.data() + 40, n * sizeof(TAdaptationItemRecord));
  AppendItemsInUse(fileItems);
  // The header words of the file count only when it replaces the list; appended items come under
  // the weight already in force.
  if (ResetFirst) {
    std::memcpy(&VelocityFunctions.AdaptationTimeScale, bytes.data(), 4);
    std::memcpy(&AdaptationListHeader.HeaderValue2, bytes.data() + 4, 4);
  }
  XWeight = VelocityFunctions.AdaptationTimeScale;
}

// XWeight goes in and out: with ResetFirst a successful read makes the caller's value the weight
// of the list, otherwise the caller receives the weight held.
void ReadAdaptationAsciiFile(const std::string& FileName, bool& Failed, float& XWeight, std::int32_t Width,
                             bool ResetFirst) {
  if (ResetFirst) ResetAdaptationItems();
  Failed = false;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(FileName, lines)) {
    AssignmentError(FileName, Failed);
    XWeight = VelocityFunctions.AdaptationTimeScale;
    return;
  }
  std::vector<TAdaptationItemRecord> fileItems;
  for (const std::string& line : lines) {
    // Only accepted lines count towards the limit, so headings and broken lines cost no room.
    if (static_cast<std::int32_t>(fileItems.size()) >= kMaxAdaptationItems) break;
    std::int32_t pos = 1;
    std::string token;
    // The first token is dropped, but it must be there; three numbers have to follow it.
    ExtractNextToken(line, pos, token);
    double numbers[3]{};
    bool ok = !token.empty();
    for (double& number : numbers) {
      ExtractNextToken(line, pos, token);
      long double v = 0;
      ok = ok && !token.empty() && platform::ParseFloat(token, v);
      number = static_cast<double>(v);
    }
    if (!ok) continue;
    TAdaptationItemRecord item;
    ResetAdaptationItem(item);
    item.Field8 = Width;
    // Trace numbers start at 1 and are rounded first: trace 11 at an increment of 0.5 lies at X =
    // 5.
    item.X = static_cast<float>((std::round(numbers[0]) - 1) * Header.TraceIncrement);
    item.T = static_cast<float>(numbers[1]);
    item.Velocity = static_cast<float>(numbers[2]);
    fileItems.push_back(item);
  }
  // A line with velocity 0 or less has become an unused item, and the append stops at it.
  AppendItemsInUse(fileItems);
  if (ResetFirst) VelocityFunctions.AdaptationTimeScale = XWeight;
  XWeight = VelocityFunctions.AdaptationTimeScale;
}

std::string AdaptationSaveName(const std::string& chosen, std::int32_t FilterIndex) {
  const std::size_t slash = chosen.find_last_of('/');
  const std::size_t dot = chosen.find_last_of('.');
  // A dot counts only behind the last slash: "/data.v2/picks" has no extension and becomes
  // "/data.v2/picks.HYP" with the binary filter.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  std::string extension = hasExtension ? chosen.substr(dot + 1) : std::string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // A name ending in HYP is kept as chosen, even when the filter is ASCII.
  if (extension == "HYP") return chosen;
  const std::string stem = hasExtension ? chosen.substr(0, dot) : chosen;
  return stem + (FilterIndex == 2 ? ".ASC" : ".HYP");
}

std::int32_t FindNearestAdaptationItem(std::int32_t w, float X, float T) {
  const TDisplayWindows& d = DisplayWindows;
  const double xp = WindowValue(d.WindowXPerPixel, w);
  const double tp = WindowValue(d.WindowYPerPixel, w);
  const double x0 = WindowValue(d.WindowDistanceStart, w);
  const double t0 = WindowValue(d.WindowTimeStart, w);
  // The negated comparison also rejects NaN. A window without a valid scale finds nothing.
  if (!(xp > 0) || !(tp > 0)) return 0;
  std::int32_t best = 0;
  double least = 1e20;
  for (std::int32_t k = 1; k <= Count(); ++k) {
    const TAdaptationItemRecord& item = Items()[static_cast<std::size_t>(k - 1)];
    // Both differences are in pixels, so the scales decide what is near: at 0.1 per pixel in X and
    // 2 in T, an item 10 away in T (5 pixels) beats one 1 away in X (10 pixels).
    const double dx = (item.X - x0) / xp - (X - x0) / xp;
    const double dt = (item.T - t0) / tp - (T - t0) / tp;
    const double s = std::sqrt(dx * dx + dt * dt);
    // The strict comparison gives a tie to the item with the lower number.
    if (s < least) {
      least = s;
      best = k;
    }
  }
  return best;
}

void EditAdaptationItem(const TAdaptationEdit& edit) {
  // Fields not named here, such as T2 and X2, keep their values on a change; on an add they come
  // from the reset.
  auto fill = [&edit](TAdaptationItemRecord& item) {
    item.ItemType = edit.Kind;
    item.WindowNumber = edit.Window == 10 ? 1 : edit.Window == 11 ? 2 : edit.Window;
    item.Field8 = edit.Width;
    item.Velocity = edit.Velocity;
    item.X = edit.X;
    item.T = edit.T;
    item.Mode1 = edit.Radius;
    item.Mode2 = edit.Angle;
  };
  auto& items = Items();
  switch (edit.Action) {
  case TAdaptationEditAction::None:
    return;
  case TAdaptationEditAction::Add: {
    if (Count() >= kMaxAdaptationItems) return;
    TAdaptationItemRecord item;
    ResetAdaptationItem(item);
    fill(item);
    items.push_back(item);
    return;
  }
  case TAdaptationEditAction::Remove:
  case TAdaptationEditAction::Change: {
    // The search covers items of every kind and stored window; the edit's window only supplies the
    // scales.
    const std::int32_t k = FindNearestAdaptationItem(edit.Window, edit.X, edit.T);
    if (k == 0) return;
    if (edit.Action == TAdaptationEditAction::Remove)
      items.erase(items.begin() + (k - 1));
    else
      fill(items[static_cast<std::size_t>(k - 1)]);
    return;
  }
  }
}

void InterceptVelocityNodes(const std::vector<TAdaptationItemRecord>& items, TVelocityNodes& depths,
                            TVelocityNodes& velocities, std::int32_t& count) {
  depths.fill(0);
  velocities.fill(0);
  // Each item fills two nodes and index 0 stays unused, so the item count is limited to half the
  // node limit.
  const auto n = std::min<std::size_t>(items.size(), kMaxVelocityNodes / 2);
  float upper = 0;
  for (std::size_t k = 0; k < n; ++k) {
    float lower = items[k].T2;
    // The last layer has no lower boundary of its own. Depths 2, 5 and a last item give the layers
    // 0 to 2, 2 to 5 and 5 to 6 (1.2 x 5), with count = 5.
    if (k + 1 == n && n > 1) lower = 1.2f * items[k - 1].T2;
    depths[2 * k + 1] = upper;
    velocities[2 * k + 1] = items[k].Velocity;
    depths[2 * k + 2] = lower;
    velocities[2 * k + 2] = items[k].Velocity;
    upper = items[k].T2;
  }
  // An empty list gives -1.
  count = static_cast<std::int32_t>(2 * n) - 1;
}
