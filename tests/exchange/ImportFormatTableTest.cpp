/*
 * Pins the lookup that turns a typed or listed format name into a dispatch kind plus a numeric
 * code, and the helpers built around it. The checks run in both directions: names go to codes
 * through ImportFormatChoiceOf, codes go back to names through DirectImportFormatName, and the
 * last loop there joins the two into a round trip. The remaining tests fix the wording of the
 * refusal message and the file dialog filters. No fixture or shared state is used, so the tests
 * can run in any order.
 */
#include "exchange/ImportFormatTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// One row of the name table. FreeBit is the second argument of the lookup and decides the code of
// the FREE XXBIT rows; Code is 0 in the rows whose Dispatch is not Convert.
struct NameCase {
  const char* Name;
  const char* FreeBit;
  TImportDispatch Dispatch;
  int Code;
};

TEST(ImportFormatTable, NamesMapToTheirCodes) {
  const NameCase cases[] = {
      {"SEGY", "", TImportDispatch::Convert, 20},
      {"SEG2", "", TImportDispatch::Convert, 21},
      {"SEG2-RADAR", "", TImportDispatch::Convert, 21},
      {"MALA RD3", "", TImportDispatch::Convert, 8},
      {"MALA RD7", "", TImportDispatch::Convert, 8},
      {"MALA RD6", "", TImportDispatch::Convert, 33},
      {"RADAN", "", TImportDispatch::Convert, 1},
      {"PULSEEKKO", "", TImportDispatch::Convert, 5},
      {"SARA DRM", "", TImportDispatch::Convert, 52},
      {"PS3-Sonne", "", TImportDispatch::Convert, 29},
      // Accepted when typed although the box does not list them.
      {"RADAN_ANALOG", "", TImportDispatch::Convert, 1},
      {"CSP", "", TImportDispatch::Convert, 3},
      {"BISON-2", "", TImportDispatch::Convert, 4},
      {"TRS2000", "", TImportDispatch::Convert, 6},
      {"BGREMR", "", TImportDispatch::Convert, 7},
      {"RAMAC", "", TImportDispatch::Convert, 8},
      {"RADSYS", "", TImportDispatch::Convert, 24},
      // The floating-point widths are not in item order.
      {"FREE XXBIT", "8 bit", TImportDispatch::Convert, 2},
      {"FREE XXBIT", "16 bit", TImportDispatch::Convert, 23},
      {"FREE XXBIT", "32 bit", TImportDispatch::Convert, 25},
      {"FREE XXBIT", "32 bit FP", TImportDispatch::Convert, 42},
      {"FREE XXBIT", "64 bit FP", TImportDispatch::Convert, 41},
      {"FREE XXBIT", "", TImportDispatch::NotImplemented, 0},
      {"3D-Radar", "", TImportDispatch::Radar3D, 0},
      {"RADAN_TAPE", "", TImportDispatch::ScsiTape, 0},
      // Defaults in the dialog but no reader; case matters.
      {"GEOTEL", "", TImportDispatch::NotImplemented, 0},
      {"OYO8BIT", "", TImportDispatch::NotImplemented, 0},
      {"segy", "", TImportDispatch::NotImplemented, 0},
      {"SEGY ", "", TImportDispatch::NotImplemented, 0},
      {"", "", TImportDispatch::NotImplemented, 0},
  };
  // Each row prints its name and width on failure, because several rows share the name FREE XXBIT
  // and differ in the width alone.
  for (const auto& c : cases) {
    const TImportFormatChoice choice = ImportFormatChoiceOf(c.Name, c.FreeBit);
    EXPECT_EQ(choice.Dispatch, c.Dispatch) << c.Name << "/" << c.FreeBit;
    EXPECT_EQ(choice.Code, c.Code) << c.Name << "/" << c.FreeBit;
  }
}

TEST(ImportFormatTable, EveryListedNameHasADispatch) {
  std::set<std::string> seen;
  for (const char* name : kImportFormatNames) {
    // insert returns false in second when the name is already in the set, which is how a duplicate
    // entry in the list shows up.
    EXPECT_TRUE(seen.insert(name).second) << "listed twice: " << name;
    // A width has to be passed here: FREE XXBIT with an empty width gives NotImplemented and would
    // fail the next check, while "16 bit" resolves it to code 23.
    const TImportFormatChoice choice = ImportFormatChoiceOf(name, "16 bit");
    EXPECT_NE(choice.Dispatch, TImportDispatch::NotImplemented) << name;
    // The range applies to Convert alone, since names such as 3D-Radar and RADAN_TAPE are
    // dispatched elsewhere and carry code 0.
    if (choice.Dispatch == TImportDispatch::Convert) {
      EXPECT_GE(choice.Code, 1) << name;
      EXPECT_LE(choice.Code, 52) << name;
    }
  }
  EXPECT_STREQ(kImportFormatNames.front(), "SEGY");
  // The position is pinned as well as the name, so inserting or removing an entry before index 27
  // fails here.
  EXPECT_STREQ(kImportFormatNames[27], "FREE XXBIT");
  EXPECT_STREQ(kImportFormatNames.back(), "PS3-Sonne");
}

TEST(ImportFormatTable, NotImplementedMessageNamesTheFormat) {
  EXPECT_EQ(NotImplementedFormatMessage("XYZ"), "sorry format XYZ is not implemented until now");
}

TEST(ImportFormatTable, DirectImportCodesAndNames) {
  // The range starts below the first valid code and ends above 52, the highest code in the name
  // table, so codes outside the table are checked for refusal too.
  for (int code = -1; code <= 60; ++code) {
    const bool direct = code == 1 || code == 5 || code == 8 || code == 10 || code == 14 || code == 19 ||
                        code == 20 || code == 21 || code == 48;
    EXPECT_EQ(IsDirectImportFormatCode(code), direct) << code;
    // An empty name is the answer for a code that has no direct import, so both functions must
    // agree on every code of the loop.
    EXPECT_EQ(DirectImportFormatName(code, "x.dat").empty(), !direct) << code;
  }
  // Code 8 stands for two names, and the file extension picks between them; without an extension
  // the answer is MALA RD3.
  EXPECT_EQ(DirectImportFormatName(8, "/data/profile.rd7"), "MALA RD7");
  EXPECT_EQ(DirectImportFormatName(8, "/data/profile.rd3"), "MALA RD3");
  EXPECT_EQ(DirectImportFormatName(8, ""), "MALA RD3");
  EXPECT_EQ(DirectImportFormatName(1, "a.dzt"), "RADAN");
  EXPECT_EQ(DirectImportFormatName(20, "a.sgy"), "SEGY");
  EXPECT_EQ(DirectImportFormatName(21, "a.sg2"), "SEG2");
  EXPECT_EQ(DirectImportFormatName(48, "a.iprb"), "IMPULSERADAR");
  // Every direct-import name runs its own code again.
  for (int code : {1, 5, 8, 10, 14, 19, 20, 21, 48})
    EXPECT_EQ(ImportFormatChoiceOf(DirectImportFormatName(code, "f"), "").Code, code) << code;
}

TEST(ImportFormatTable, FileFilters) {
  // A filter is a chain of description and pattern pairs separated by bars, and each one ends with
  // the catch-all pair for original data.
  EXPECT_EQ(GetImportFileFilter("RADAN", false), "GSSI dzt-files|*.dzt|original data|*.*");
  EXPECT_EQ(GetImportFileFilter("RADAN_ANALOG", false), "GSSI dzt-files|*.dzt|original data|*.*");
  EXPECT_EQ(GetImportFileFilter("RAMAC", false), "Mala rd3-files|*.rd3|original data|*.*");
  EXPECT_EQ(GetImportFileFilter("SEGY", false), "SEGY-files|*.sgy;*.seg;*.segy|original data|*.*");
  EXPECT_EQ(GetImportFileFilter("SEGY-PRISM", false), "SEGY-files|*.sgy|original data|*.*");
  EXPECT_EQ(GetImportFileFilter("SEG2-RADAR", false),
            "SEG2-files|*.sg2;*.dat;*.rad;*.seg2|original data|*.*");
  EXPECT_EQ(GetImportFileFilter("GEOSCAN32", false), "Geoscan32 files|*.gpr*;*.prd|original data|*.*");
  // The flag switches 3D-Radar between its 3dr and vol patterns; the other formats here are asked
  // with false.
  EXPECT_EQ(GetImportFileFilter("3D-Radar", true), "3D-Radar 3dr files|*.3dr|original data|*.*");
  EXPECT_EQ(GetImportFileFilter("3D-Radar", false), "3D-Radar volume files|*.vol|original data|*.*");
  EXPECT_EQ(GetImportFileFilter("ABEM", false), "original data|*.*");
  // Names are matched by case, so lower-case "radan" gets the catch-all pair and no dzt pattern.
  EXPECT_EQ(GetImportFileFilter("radan", false), "original data|*.*");
}

} // namespace
