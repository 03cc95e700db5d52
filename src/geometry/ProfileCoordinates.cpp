/*
 * Works with the start and end coordinates in the header globals according to the profile
 * direction, and fills gaps in a column of values along straight lines. The upper-cased direction
 * letter selects the coordinate pair that is set, while the column filling touches only the
 * caller's vectors.
 */
#include "geometry/ProfileCoordinates.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"

#include "platform/Dialogs.h"

#include <cctype>
#include <cmath>

namespace {

char AxisLetter(const std::string& d) {
  // toupper is undefined for negative values, so the character goes through unsigned char.
  return d.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
}

bool IsAxis(char c) { return c == 'X' || c == 'Y' || c == 'Z'; }

} // namespace

void CheckProfileCoordinateRanges() {
  const std::int32_t type = Header.DataType;
  if (type != 0 && type != 4 && type != 7) return;
  const char along = AxisLetter(Header.ProfileDirection),
             across = AxisLetter(Header.ProfileConstantDirection);
  if (!IsAxis(along) || !IsAxis(across) || along == across) return;
  double start = 0, end = 0, constantStart = 0, constantEnd = 0;
  GetProfileCoordinateRange(start, end);
  GetConstantCoordinateRange(constantStart, constantEnd);
  // Spans are compared without their sign, so a profile running backwards is judged the same way.
  if (std::fabs(end - start) < std::fabs(constantEnd - constantStart))
    platform::ShowWarning(
        "coordinate range in profile direction smaller than range in profile constant - please check");
}

void SetProfileDirectionRange(float start, float end) {
  const char letter = AxisLetter(Header.ProfileDirection);
  if (letter == 'X') {
    Header.XStart = start, Header.XEnd = end;
  } else if (letter == 'Y') {
    Header.YStart = start, Header.YEnd = end;
  } else {
    Header.ZStart = start, Header.ZEnd = end;
  }
  UpdateProfileRangeFromCoordinates(true);
}

// With rows 2 and 4 known as 10 and 20 the step is 5: row 3 becomes 15, row 0 becomes 0 and row 5
// becomes 25.
void InterpolateColumnGaps(std::vector<std::int32_t>& known, std::vector<double>& values) {
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < known.size() && r < values.size(); ++r)
    if (known[r] != 0) rows.push_back(r);
  if (rows.size() < 2) return;
  auto fill = [&](std::size_t a, std::size_t b, std::size_t from, std::size_t to) {
    const double step = (values[b] - values[a]) / static_cast<double>(b - a);
    for (std::size_t j = from; j < to; ++j) {
      // Both indices are converted before the subtraction because j lies below a in front of the
      // first known row.
      values[j] = values[a] + step * (static_cast<double>(j) - static_cast<double>(a));
      known[j] = static_cast<std::int32_t>(j + 1);
    }
  };
  fill(rows[0], rows[1], 0, rows[0]);
  for (std::size_t k = 0; k + 1 < rows.size(); ++k)
    fill(rows[k], rows[k + 1], rows[k] + 1, rows[k + 1]);
  const std::size_t n = rows.size();
  fill(rows[n - 2], rows[n - 1], rows[n - 1] + 1, values.size());
}
