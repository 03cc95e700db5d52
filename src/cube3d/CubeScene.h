// What a plot of the cube view hands to the view: the scale factors and
// origins it places its points with, the marks and lines in their colours,
// the axis names it sets and the count the window shows. A plot that finds
// nothing to draw gives no scene and the view stays as it was.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// 0x00BBGGRR, as the colours of the rest of the program.
inline constexpr std::uint32_t kCubeBlue = 0xFF0000;
inline constexpr std::uint32_t kCubeRed = 0x0000FF;
inline constexpr std::uint32_t kCubeBlack = 0x000000;
inline constexpr std::uint32_t kCubeAqua = 0xFFFF00;
inline constexpr std::uint32_t kCubeLime = 0x00FF00;
inline constexpr std::uint32_t kCubeYellow = 0x00FFFF;
inline constexpr std::uint32_t kCubeFuchsia = 0xFF00FF;

// The view's component axes: x carries the vertical coordinate, y the
// second horizontal one, z the first.
struct TCubeMark {
  double X = 0, Y = 0, Z = 0;
  std::uint32_t Color = kCubeBlue;
};

struct TCubeLine {
  double X1 = 0, Y1 = 0, Z1 = 0, X2 = 0, Y2 = 0, Z2 = 0;
  std::uint32_t Color = kCubeBlue;
};

struct TCubeScene {
  double ScaleFactX = 1, ScaleFactY = 1, ScaleFactZ = 1;
  double OriginX = 0, OriginY = 0, OriginZ = 0;
  std::vector<TCubeMark> Marks;
  std::vector<TCubeLine> Lines;
  // Set when the plot names the view's y and z axes.
  std::optional<std::string> AxisNameY, AxisNameZ;
  // The number the window shows as found.
  std::int64_t Count = 0;
};

// Scale 1 and the origin at half the box: the plots of point sets map their
// coordinates into 0..box size themselves.
TCubeScene BoxCentredScene(double boxSize);

// The layer-show colour of a pick code (code mod 100; 0 is code 100).
std::uint32_t PickCodeColor(std::int32_t code);
