/*
 * Turns status codes into text and checks the wording, the fallback for unknown codes, the buffer
 * limit and the failure detail, which stays stored between calls until it is forgotten.
 */
#include "visa/status_desc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace visa {
namespace {

TEST(StatusDesc, KnownCodesHaveTheirTextUnknownOnesTheirNumber) {
  // The second column is only a fragment that the description must contain, so the rest of a text
  // may change freely.
  const std::pair<ViStatus, const char*> cases[] = {
      {VI_SUCCESS, "successfully"},
      {VI_SUCCESS_TERM_CHAR, "termination character"},
      {VI_SUCCESS_MAX_CNT, "input count"},
      {VI_ERROR_TMO, "Timeout"},
      {VI_ERROR_RSRC_NFOUND, "not present"},
      {VI_ERROR_INV_RSRC_NAME, "Invalid resource reference"},
      {VI_ERROR_NSUP_ATTR, "not defined or supported"},
      {VI_ERROR_CONN_LOST, "connection"},
      {static_cast<ViStatus>(0xBFFC0011), "Unknown status 0xBFFC0011"},
  };
  for (const auto& [status, part] : cases) {
    char desc[256];
    ASSERT_EQ(viStatusDesc(VI_NULL, status, desc), VI_SUCCESS);
    EXPECT_NE(std::strstr(desc, part), nullptr) << std::hex << status << ": " << desc;
  }
}

TEST(StatusDesc, DetailBelongsToItsStatusAndFitsTheBuffer) {
  SetFailureDetail(VI_ERROR_RSRC_NFOUND, std::string(400, '~'));
  char desc[257];
  // A description fills at most 256 bytes: the 400 tildes are cut to 255 characters plus the
  // terminator, and this guard byte behind them must survive.
  desc[256] = '#';
  DescribeStatus(VI_ERROR_RSRC_NFOUND, desc);
  EXPECT_EQ(std::strlen(desc), 255u);
  EXPECT_EQ(desc[256], '#');
  // The stored detail belongs to another status, so it must not show here.
  DescribeStatus(VI_ERROR_TMO, desc);
  EXPECT_EQ(std::strchr(desc, '~'), nullptr);
  ForgetFailureDetail();
  DescribeStatus(VI_ERROR_RSRC_NFOUND, desc);
  EXPECT_EQ(std::strchr(desc, '~'), nullptr);
  EXPECT_NE(std::strstr(desc, "not present"), nullptr) << desc;
}

}  // namespace
}  // namespace visa
