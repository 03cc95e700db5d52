// Import runs of one instrument file that holds header and traces: the file
// written into ORIGINAL, converted with the format's code, every profile
// written read back; or only the format's header phase run over it.
#pragma once
#include "ImportFixture.h"

#include "platform/Dialogs.h"

#include <filesystem>
#include <string>
#include <vector>

namespace importtest {

class SingleFileReaderTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    platform::Dialogs::Reset();
  }
  // The data files written (the import settings file left out), sorted.
  std::vector<std::string> Written() const {
    std::vector<std::string> names;
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") names.push_back(f);
    return names;
  }
  // Every profile the import of bytes as name wrote, in name order.
  std::vector<std::vector<TWrittenTrace>> Import(std::int32_t code, const std::string& name,
                                                 const Bytes& bytes, bool expectOk = true) {
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    testsupport::WriteAllBytes(Original(name), bytes);
    Choose({name});
    const bool ok = Run(code);
    EXPECT_EQ(ok, expectOk) << platform::Dialogs::LastText();
    std::vector<std::vector<TWrittenTrace>> profiles;
    if (ok)
      for (const std::string& f : Written())
        profiles.push_back(ReadProfile(Raw(f)));
    return profiles;
  }
  // The header phase of code over bytes; false when it refused the file.
  bool ReadHeaderOnly(std::int32_t code, const std::string& name, const Bytes& bytes) {
    testsupport::WriteAllBytes(Original(name), bytes);
    ConversionRun.InputFile.Close();
    ConversionRun.InputFile.Assign(Original(name));
    EXPECT_TRUE(ConversionRun.InputFile.OpenRead(1));
    bool failed = false;
    FindImportFormatReader(code)->ReadHeader(Original(name), failed);
    return !failed;
  }
};

} // namespace importtest
