// Read access to HDF5 files: datasets by path with their type class and
// dimensions, attributes of datasets and groups, whole datasets as 32-bit
// integers or as pairs of floats, and single fields of compound tables
// through the HDF5 table interface. The library's own error printing is off;
// every failure is a false result.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class THdf5TypeClass { Integer, Float, Compound, Other };

// One pair of a complex sample as stored by the compound {"r", "i"}.
struct TComplex32 {
  float re = 0;
  float im = 0;
};

class THdf5File {
public:
  THdf5File() = default;
  THdf5File(const THdf5File&) = delete;
  THdf5File& operator=(const THdf5File&) = delete;
  ~THdf5File();

  // Opens read-only; false when the file is not an HDF5 file or unreadable.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_ >= 0; }

  // The type class and dimensions of a dataset; false when it is missing.
  bool DatasetShape(const std::string& path, THdf5TypeClass& typeClass,
                    std::vector<std::uint64_t>& dims) const;
  // A numeric attribute of a dataset or group, converted to double; false
  // when the object or the attribute is missing or not numeric.
  bool ReadDoubleAttribute(const std::string& object, const std::string& name, double& value) const;
  // A fixed-length string attribute of fewer than maxBytes bytes (its text
  // up to the first NUL); false when missing, not a string or too long.
  bool ReadShortTextAttribute(const std::string& object, const std::string& name, std::size_t maxBytes,
                              std::string& text) const;
  // The whole dataset converted to 32-bit integers / to {"r","i"} pairs of
  // floats (a float dataset gives its values as r, i = 0). The caller has
  // checked that the count fits in memory.
  bool ReadInt32Dataset(const std::string& path, std::vector<std::int32_t>& values) const;
  bool ReadComplexDataset(const std::string& path, std::vector<TComplex32>& values) const;
  // The records of a table (a compound dataset at location/name), one named
  // field: as 32-bit integers, or as texts of a fixed width (up to the first
  // NUL). False: no such table or field.
  bool ReadTableInt32Field(const std::string& location, const std::string& table, const std::string& field,
                           std::vector<std::int32_t>& values) const;
  bool ReadTableTextField(const std::string& location, const std::string& table, const std::string& field,
                          std::size_t width, std::vector<std::string>& values) const;

private:
  std::int64_t file_ = -1;
};

} // namespace platform
