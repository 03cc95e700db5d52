// The output of one stage of the scan tool: traces written one by one to a
// scratch file beside the target, put in place with the parameter file of
// the header globals only when the stage is whole (with a second file of the
// same stage, both pairs together). A writer that is not committed leaves
// nothing behind, and the earlier files as they were.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <string>

class TScanPartWriter {
public:
  TScanPartWriter() = default;
  ~TScanPartWriter();
  TScanPartWriter(const TScanPartWriter&) = delete;
  TScanPartWriter& operator=(const TScanPartWriter&) = delete;

  // The format code and sample count of the written records (default: the
  // header globals' at Create).
  void SetLayout(std::int32_t formatCode, std::int32_t samples);
  // Raises *maximum to the largest absolute sample written with track set.
  void TrackMaximum(float* maximum) { maximum_ = maximum; }
  // Shows "error during opening outputdatafile <target>" when it fails.
  bool Create(const std::string& target);
  // Writes TraceIo's current header and samples; a failed write shows the
  // writer's message and ends the stage.
  bool Write(bool track);
  std::int64_t Count() const { return count_; }
  const std::string& Target() const { return target_; }
  // Puts data and parameter file (the header globals with this layout) in
  // place; with second, that writer's pair too, all together.
  bool Commit(TScanPartWriter* second = nullptr);
  // Drops the scratch file.
  void Abandon();

private:
  bool Close();
  platform::TBinaryFile file_;
  std::string target_, scratch_;
  std::int32_t format_ = -1, samples_ = -1;
  int length_ = 0;
  std::int64_t count_ = 0;
  float* maximum_ = nullptr;
  bool open_ = false;
};
