/*
 * Reads datasets, attributes and table fields from one HDF5 file held open read-only. A read first
 * checks that the path exists, then opens the object, looks at its type or size, and lets the
 * library convert the data to the wanted memory type. TId closes the ids opened on the way, on
 * early returns too, so only the file id outlives a call. Without a successful Open the reads
 * return false.
 */
#include "platform/Hdf5File.h"

#include <hdf5.h>
#include <hdf5_hl.h>

#include <cstring>

namespace platform {

namespace {

// Closes an identifier with its own close routine when the scope ends.
class TId {
public:
  // Takes over the result of an HDF5 open call as it is: failures are negative, and the destructor
  // leaves those alone. close must be the routine for that kind of id.
  TId(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  TId(const TId&) = delete;
  TId& operator=(const TId&) = delete;
  ~TId() {
    if (id_ >= 0) close_(id_);
  }
  hid_t get() const { return id_; }
  bool ok() const { return id_ >= 0; }

private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

// For /a/b this asks for /a and then /a/b. A missing link and an error both count as not existing.
bool Exists(hid_t file, const std::string& path) {
  if (path == "/" || path.empty()) return true;
  // Every link on the way must exist, or H5Lexists fails.
  std::size_t from = 1;
  while (from <= path.size()) {
    const std::size_t slash = path.find('/', from);
    const std::string part = path.substr(0, slash);
    if (H5Lexists(file, part.c_str(), H5P_DEFAULT) <= 0) return false;
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return true;
}

// The class of an invalid type id falls into Other as well, so callers that test the class need no
// separate check of the id.
THdf5TypeClass ClassOf(hid_t type) {
  switch (H5Tget_class(type)) {
  case H5T_INTEGER:
    return THdf5TypeClass::Integer;
  case H5T_FLOAT:
    return THdf5TypeClass::Float;
  case H5T_COMPOUND:
    return THdf5TypeClass::Compound;
  default:
    return THdf5TypeClass::Other;
  }
}

// The attribute name of the object at path, opened.
hid_t OpenAttribute(hid_t file, const std::string& object, const std::string& name) {
  if (!Exists(file, object) || H5Aexists_by_name(file, object.c_str(), name.c_str(), H5P_DEFAULT) <= 0)
    return -1;
  return H5Aopen_by_name(file, object.c_str(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT);
}

// The product of all dimensions, 1 for a scalar and negative on failure.
std::int64_t ElementCount(hid_t dataset) {
  TId space(H5Dget_space(dataset), H5Sclose);
  if (!space.ok()) return -1;
  return H5Sget_simple_extent_npoints(space.get());
}

// The records of a table and the index of one of its fields. Fields are
// taken by index: the table interface's match by name also takes fields
// whose name begins with the one asked for ("x" for "xIndex").
bool TableField(hid_t file, const std::string& location, const std::string& table, const std::string& field,
                hsize_t& records, int& index) {
  const std::string path = location == "/" ? "/" + table : location + "/" + table;
  if (!Exists(file, path)) return false;
  hsize_t fields = 0;
  if (H5TBget_table_info(file, path.c_str(), &fields, &records) < 0) return false;
  TId dataset(H5Dopen2(file, path.c_str(), H5P_DEFAULT), H5Dclose);
  if (!dataset.ok()) return false;
  TId type(H5Dget_type(dataset.get()), H5Tclose);
  if (H5Tget_class(type.get()) != H5T_COMPOUND) return false;
  index = H5Tget_member_index(type.get(), field.c_str());
  return index >= 0;
}

bool ReadTableField(hid_t file, const std::string& location, const std::string& table, int index,
                    hsize_t records, std::size_t size, void* buffer) {
  // An empty table is a success; the integer reader's vector is empty then and its data pointer
  // may be null.
  if (records == 0) return true;
  TId loc(H5Oopen(file, location.c_str(), H5P_DEFAULT), H5Oclose);
  if (!loc.ok()) return false;
  // The buffer is treated as records of this one field, size bytes each at offset 0, so the values
  // lie next to each other without gaps.
  const std::size_t offsets[1] = {0};
  const std::size_t sizes[1] = {size};
  const int indices[1] = {index};
  return H5TBread_fields_index(loc.get(), table.c_str(), 1, indices, 0, records, size, offsets, sizes,
                               buffer) >= 0;
}

} // namespace

THdf5File::~THdf5File() { Close(); }

bool THdf5File::Open(const std::string& path) {
  // Opening again first releases the file held so far, even if the new one then fails.
  Close();
  // This switches off printing for the library's default error stack, not for this file alone.
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  if (H5Fis_hdf5(path.c_str()) <= 0) return false;
  file_ = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  return file_ >= 0;
}

void THdf5File::Close() {
  if (file_ >= 0) H5Fclose(file_);
  // Marks the object closed, so a second Close, or the destructor after it, does nothing.
  file_ = -1;
}

bool THdf5File::DatasetShape(const std::string& path, THdf5TypeClass& typeClass,
                             std::vector<std::uint64_t>& dims) const {
  // dims is empty after every failure; a scalar dataset also has empty dims but returns true.
  dims.clear();
  typeClass = THdf5TypeClass::Other;
  if (file_ < 0 || !Exists(file_, path)) return false;
  TId dataset(H5Dopen2(file_, path.c_str(), H5P_DEFAULT), H5Dclose);
  if (!dataset.ok()) return false;
  TId type(H5Dget_type(dataset.get()), H5Tclose);
  TId space(H5Dget_space(dataset.get()), H5Sclose);
  if (!type.ok() || !space.ok()) return false;
  typeClass = ClassOf(type.get());
  const int rank = H5Sget_simple_extent_ndims(space.get());
  if (rank < 0) return false;
  std::vector<hsize_t> d(static_cast<std::size_t>(rank));
  if (rank > 0 && H5Sget_simple_extent_dims(space.get(), d.data(), nullptr) < 0) return false;
  dims.assign(d.begin(), d.end());
  return true;
}

bool THdf5File::ReadDoubleAttribute(const std::string& object, const std::string& name, double& value) const {
  if (file_ < 0) return false;
  TId attribute(OpenAttribute(file_, object, name), H5Aclose);
  if (!attribute.ok()) return false;
  TId type(H5Aget_type(attribute.get()), H5Tclose);
  const THdf5TypeClass c = ClassOf(type.get());
  if (c != THdf5TypeClass::Integer && c != THdf5TypeClass::Float) return false;
  TId space(H5Aget_space(attribute.get()), H5Sclose);
  // value has room for one double, so an array attribute must be refused before the read.
  if (H5Sget_simple_extent_npoints(space.get()) != 1) return false;
  return H5Aread(attribute.get(), H5T_NATIVE_DOUBLE, &value) >= 0;
}

bool THdf5File::ReadShortTextAttribute(const std::string& object, const std::string& name,
                                       std::size_t maxBytes, std::string& text) const {
  text.clear();
  if (file_ < 0) return false;
  TId attribute(OpenAttribute(file_, object, name), H5Aclose);
  if (!attribute.ok()) return false;
  TId type(H5Aget_type(attribute.get()), H5Tclose);
  // A variable-length string would be read as a pointer to its text rather than as characters.
  if (H5Tget_class(type.get()) != H5T_STRING || H5Tis_variable_str(type.get()) > 0) return false;
  const std::size_t size = H5Tget_size(type.get());
  TId space(H5Aget_space(attribute.get()), H5Sclose);
  // With maxBytes 16 a type of 15 bytes passes and one of 16 does not; the read then stays within
  // the buffer.
  if (size >= maxBytes || H5Sget_simple_extent_npoints(space.get()) != 1) return false;
  std::vector<char> buffer(maxBytes + 1, '\0');
  if (H5Aread(attribute.get(), type.get(), buffer.data()) < 0) return false;
  // A string that fills its type may have no NUL, so size bounds the search.
  text.assign(buffer.data(), strnlen(buffer.data(), size));
  return true;
}

bool THdf5File::ReadInt32Dataset(const std::string& path, std::vector<std::int32_t>& values) const {
  values.clear();
  if (file_ < 0 || !Exists(file_, path)) return false;
  TId dataset(H5Dopen2(file_, path.c_str(), H5P_DEFAULT), H5Dclose);
  const std::int64_t n = dataset.ok() ? ElementCount(dataset.get()) : -1;
  if (n < 0) return false;
  values.resize(static_cast<std::size_t>(n));
  // Elements arrive in C order, the last dimension running fastest. After a failed read values
  // still has n elements, so only the result tells whether they count.
  return H5Dread(dataset.get(), H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) >= 0;
}

bool THdf5File::ReadComplexDataset(const std::string& path, std::vector<TComplex32>& values) const {
  values.clear();
  if (file_ < 0 || !Exists(file_, path)) return false;
  TId dataset(H5Dopen2(file_, path.c_str(), H5P_DEFAULT), H5Dclose);
  const std::int64_t n = dataset.ok() ? ElementCount(dataset.get()) : -1;
  if (n < 0) return false;
  TId fileType(H5Dget_type(dataset.get()), H5Tclose);
  values.resize(static_cast<std::size_t>(n));
  // Data without fields is read as plain floats, and im keeps its initial 0.
  if (H5Tget_class(fileType.get()) != H5T_COMPOUND) {
    std::vector<float> real(static_cast<std::size_t>(n));
    if (H5Dread(dataset.get(), H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, real.data()) < 0)
      return false;
    for (std::size_t i = 0; i < real.size(); ++i)
      values[i].re = real[i];
    return true;
  }
  // HDF5 matches compound fields by name, so the file may store r and i in another order or
  // precision.
  TId pair(H5Tcreate(H5T_COMPOUND, sizeof(TComplex32)), H5Tclose);
  H5Tinsert(pair.get(), "r", offsetof(TComplex32, re), H5T_NATIVE_FLOAT);
  H5Tinsert(pair.get(), "i", offsetof(TComplex32, im), H5T_NATIVE_FLOAT);
  return H5Dread(dataset.get(), pair.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) >= 0;
}

bool THdf5File::ReadTableInt32Field(const std::string& location, const std::string& table,
                                    const std::string& field, std::vector<std::int32_t>& values) const {
  values.clear();
  hsize_t records = 0;
  int index = -1;
  if (file_ < 0 || !TableField(file_, location, table, field, records, index)) return false;
  values.resize(records);
  return ReadTableField(file_, location, table, index, records, sizeof(std::int32_t), values.data());
}

bool THdf5File::ReadTableTextField(const std::string& location, const std::string& table,
                                   const std::string& field, std::size_t width,
                                   std::vector<std::string>& values) const {
  values.clear();
  hsize_t records = 0;
  int index = -1;
  if (file_ < 0 || width == 0 || !TableField(file_, location, table, field, records, index)) return false;
  // Record r starts at r * width: with width 8 record 2 begins at byte 16. The extra byte keeps
  // the buffer non-empty for a table without records.
  std::vector<char> buffer(records * width + 1, '\0');
  if (!ReadTableField(file_, location, table, index, records, width, buffer.data())) return false;
  for (hsize_t r = 0; r < records; ++r) {
    const char* p = buffer.data() + r * width;
    values.emplace_back(p, strnlen(p, width));
  }
  return true;
}

} // namespace platform
