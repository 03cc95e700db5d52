// 3D-Radar ".3dr" files for the import tests and the fuzz seeds, written
// with the HDF5 C and table interfaces: the five-dimensional dataset
// "/radarData/data" (integers, float pairs {"r","i"} or plain floats), its
// attributes, the "/setup" group and the packed event tables.
#pragma once
#include <hdf5.h>
#include <hdf5_hl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace importtest {

// Selects the element type of the dataset: 32-bit integers, compounds of two floats, or single
// floats.
enum class T3drSamples { Integer, Pair, Float };

// Describes one file to write. The defaults give a time-domain recording of 24 float pairs that
// needs no further settings, so a test changes only what it is about.
struct T3drFixture {
  // The last three are scans, channels and samples per trace, with samples running fastest. The
  // default holds 3 scans of 2 channels, thus 6 traces of 4 samples.
  std::vector<hsize_t> dims{1, 1, 3, 2, 4};
  T3drSamples samples = T3drSamples::Pair;
  std::string domain = "Time"; // "" writes no attribute
  std::map<std::string, double> dataAttributes{{"deltaTime", 1e-10}};
  // Without this group the setup attributes and the categories are not written either; the events
  // still are, since their table sits at the root.
  bool setup = true;
  std::map<std::string, double> setupAttributes;
  std::vector<std::pair<std::int32_t, std::int32_t>> events; // xIndex, category
  std::vector<std::pair<std::int32_t, std::string>> categories;
  // false: a chunked dataset of these dimensions with no values written
  // (its extent may be far beyond any memory).
  bool writeValues = true;
  // Value of element i (flat index): re; im is -re.
  float (*value)(std::size_t i) = [](std::size_t i) { return static_cast<float>(i); };
};

#pragma pack(push, 1)
// Packing puts x directly behind the 4-byte index. The record is 4 + 6 * 8 + 4 + 50 = 106 bytes,
// and the offsets listed in Write3drTables depend on this layout.
struct T3drEventRecord {
  std::int32_t xIndex;
  double x, y, z, xVariance, yVariance, zVariance;
  std::int32_t category;
  char message[50];
};
struct T3drCategoryRecord {
  std::int32_t category;
  char description[50];
};
#pragma pack(pop)

// Works for a dataset as well as a group. Values are stored as little-endian 64-bit floats
// whatever the machine; HDF5 converts them from the native double.
inline void Write3drAttributes(hid_t object, const std::map<std::string, double>& attributes) {
  for (const auto& [name, v] : attributes) {
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t a = H5Acreate2(object, name.c_str(), H5T_IEEE_F64LE, space, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(a, H5T_NATIVE_DOUBLE, &v);
    H5Aclose(a);
    H5Sclose(space);
  }
}

inline void Write3drDataAttributes(hid_t data, const T3drFixture& f) {
  // HDF5 has no fixed-length string type of size 0, so an empty domain can only mean that the
  // attribute is left out.
  if (!f.domain.empty()) {
    const hid_t text = H5Tcopy(H5T_C_S1);
    // Exactly as long as the text, so no terminating zero is stored.
    H5Tset_size(text, f.domain.size());
    const hid_t scalar = H5Screate(H5S_SCALAR);
    const hid_t a = H5Acreate2(data, "domain", text, scalar, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(a, text, f.domain.data());
    H5Aclose(a);
    H5Sclose(scalar);
    H5Tclose(text);
  }
  Write3drAttributes(data, f.dataAttributes);
}

// Creates the group and its dataset, fills it in the chosen sample type and attaches the
// attributes. Each handle opened here is closed on both ways out.
inline void Write3drData(hid_t file, const T3drFixture& f) {
  const hid_t group = H5Gcreate2(file, "/radarData", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  const hid_t space = H5Screate_simple(static_cast<int>(f.dims.size()), f.dims.data(), nullptr);
  hsize_t n = 1;
  for (hsize_t d : f.dims)
    n *= d;
  hid_t type = -1;
  // Only the extent counts here, so the sample type is ignored and integers are declared. Chunked
  // storage is allocated as chunks are written, so even a huge extent takes hardly any disk space.
  if (!f.writeValues) {
    const hid_t create = H5Pcreate(H5P_DATASET_CREATE);
    std::vector<hsize_t> chunk(f.dims.size(), 1);
    H5Pset_chunk(create, static_cast<int>(chunk.size()), chunk.data());
    const hid_t data = H5Dcreate2(group, "data", H5T_NATIVE_INT32, space, H5P_DEFAULT, create, H5P_DEFAULT);
    Write3drDataAttributes(data, f);
    H5Dclose(data);
    H5Pclose(create);
    H5Sclose(space);
    H5Gclose(group);
    return;
  }
  std::vector<float> values;
  std::vector<std::int32_t> integers;
  if (f.samples == T3drSamples::Pair) {
    // Matches the order in which values is filled, real and imaginary part in turn, so the vector
    // can be written as it stands. Element 3 is stored as {3, -3} with the default value function.
    type = H5Tcreate(H5T_COMPOUND, 8);
    H5Tinsert(type, "r", 0, H5T_NATIVE_FLOAT);
    H5Tinsert(type, "i", 4, H5T_NATIVE_FLOAT);
    for (hsize_t i = 0; i < n; ++i)
      values.push_back(f.value(i)), values.push_back(-f.value(i));
  } else if (f.samples == T3drSamples::Float) {
    type = H5Tcopy(H5T_NATIVE_FLOAT);
    for (hsize_t i = 0; i < n; ++i)
      values.push_back(f.value(i));
  } else {
    type = H5Tcopy(H5T_NATIVE_INT32);
    for (hsize_t i = 0; i < n; ++i)
      integers.push_back(static_cast<std::int32_t>(f.value(i)));
  }
  // The same type serves for file and memory, so H5Dwrite copies without conversion.
  const hid_t data = H5Dcreate2(group, "data", type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  H5Dwrite(data, type, H5S_ALL, H5S_ALL, H5P_DEFAULT,
           f.samples == T3drSamples::Integer ? static_cast<const void*>(integers.data()) : values.data());
  Write3drDataAttributes(data, f);
  H5Dclose(data);
  H5Tclose(type);
  H5Sclose(space);
  H5Gclose(group);
}

// Writes the events table at the file root and the categories table inside the setup group. An
// empty list writes no table, and categories also need a valid setup handle; the caller passes -1
// when there is no group.
inline void Write3drTables(hid_t file, hid_t setup, const T3drFixture& f) {
  if (!f.events.empty()) {
    std::vector<T3drEventRecord> records;
    for (const auto& [scan, category] : f.events) {
      T3drEventRecord r{};
      r.xIndex = scan;
      r.category = category;
      std::strncpy(r.message, "event", sizeof r.message);
      records.push_back(r);
    }
    const hid_t text = H5Tcopy(H5T_C_S1);
    H5Tset_size(text, 50);
    const char* names[] = {"xIndex",    "x",         "y",        "z",      "xVariance",
                           "yVariance", "zVariance", "category", "message"};
    // These must follow the packed record: 4 bytes of index, six doubles from 4 to 51, the
    // category at 52 and the text at 56.
    const std::size_t offsets[] = {0, 4, 12, 20, 28, 36, 44, 52, 56};
    const hid_t types[] = {H5T_NATIVE_INT32,  H5T_NATIVE_DOUBLE, H5T_NATIVE_DOUBLE,
                           H5T_NATIVE_DOUBLE, H5T_NATIVE_DOUBLE, H5T_NATIVE_DOUBLE,
                           H5T_NATIVE_DOUBLE, H5T_NATIVE_INT32,  text};
    H5TBmake_table("events", file, "events", 9, records.size(), sizeof(T3drEventRecord), names, offsets,
                   types, 10, nullptr, 0, records.data());
    H5Tclose(text);
  }
  if (!f.categories.empty() && setup >= 0) {
    std::vector<T3drCategoryRecord> records;
    for (const auto& [category, description] : f.categories) {
      T3drCategoryRecord r{};
      r.category = category;
      // The record starts out zeroed, and a description of up to 49 characters keeps its ending
      // zero.
      std::strncpy(r.description, description.c_str(), sizeof r.description);
      records.push_back(r);
    }
    const hid_t text = H5Tcopy(H5T_C_S1);
    H5Tset_size(text, 50);
    const char* names[] = {"category", "description"};
    const std::size_t offsets[] = {0, 4};
    const hid_t types[] = {H5T_NATIVE_INT32, text};
    H5TBmake_table("eventCategories", setup, "eventCategories", 2, records.size(), sizeof(T3drCategoryRecord),
                   names, offsets, types, 10, nullptr, 0, records.data());
    H5Tclose(text);
  }
}

// Replaces an existing file of that name. The setup group has to exist before the tables, which
// may go into it, and is closed before the file because HDF5 keeps a file open while objects in it
// are.
inline void Write3drFixture(const std::string& path, const T3drFixture& f) {
  const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  Write3drData(file, f);
  hid_t setup = -1;
  if (f.setup) {
    setup = H5Gcreate2(file, "/setup", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    Write3drAttributes(setup, f.setupAttributes);
  }
  Write3drTables(file, setup, f);
  if (setup >= 0) H5Gclose(setup);
  H5Fclose(file);
}

} // namespace importtest
