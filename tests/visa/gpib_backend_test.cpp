/*
 * Checks how time-outs in milliseconds map to the GPIB library's codes, and that an open without
 * that library fails with a reason.
 */
#include "visa/gpib_backend.h"

#include <gtest/gtest.h>

#include "tests/visa/test_support.h"

namespace visa {
namespace {

TEST(GpibBackend, TimeOutsRoundUpToTheLibraryCodes) {
  // A time-out between two steps takes the longer one: 1000 gives 11, 1001 gives 12. Beyond the
  // last step the code stays at 17.
  const std::pair<long long, int> cases[] = {
      {1, 5},      {2, 6},      {3, 6},          {4, 7},      {10, 7},  {11, 8},   {100, 9},
      {101, 10},   {1000, 11},  {1001, 12},      {10000, 13}, {20000, 14}, {30000, 14},
      {30001, 15}, {300000, 16}, {1000000, 17}, {5000000, 17},
  };
  for (const auto& [ms, code] : cases) EXPECT_EQ(GpibTimeoutCode(ms), code) << ms << " ms";
}

using GpibOpen = visa_test::VisaTest;

TEST_F(GpibOpen, WithoutTheLibraryAnUnaliasedGpibResourceSaysWhy) {
  std::string why;
  if (GpibAvailable(&why)) GTEST_SKIP() << "this machine has the GPIB library";
  EXPECT_NE(why.find("libgpib.so.0"), std::string::npos) << why;
  const ViStatus st = OpenFails("GPIB::9");
  EXPECT_EQ(st, VI_ERROR_LIBRARY_NFOUND);
  const std::string desc = visa_test::Desc(st);
  // The short form "GPIB::9" is reported under its full name.
  EXPECT_NE(desc.find("GPIB0::9::INSTR"), std::string::npos) << desc;
  EXPECT_NE(desc.find("libgpib.so.0"), std::string::npos) << desc;
}

}  // namespace
}  // namespace visa
