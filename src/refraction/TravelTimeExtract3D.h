// Travel times of one 2D line taken from a 3D travel-time table (one record
// a line: time, pick code, shot x, y, z, receiver x, y, z): the receivers
// exactly on the line and the shots on it or up to a signed distance to one
// side of it.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <string>
#include <vector>

struct T3DTravelTime {
  double Time = 0;
  std::int32_t Code = 0;
  double ShotX = 0, ShotY = 0, ShotZ = 0, RecX = 0, RecY = 0, RecZ = 0;
};

// Reads the records of a table; false with the message text in error when
// the file cannot be opened or a token is not a number (nothing is kept).
bool Read3DTravelTimeFile(const std::string& file, std::vector<T3DTravelTime>& rows, std::string& error);

// The picks of the line: along x at y = lateral, or along y at x = lateral
// (x and y then exchanged). A shot is taken when its distance across,
// shot - lateral, lies within |deviation| and has deviation's sign (0
// counting as positive); a receiver only exactly on the line (1e-10).
std::vector<TPickRecord> Select3DTravelTimes(const std::vector<T3DTravelTime>& rows, bool yDirection,
                                             float lateral, float deviation);
