/*
 * Parses resource names and checks that every accepted spelling leads to one canonical string and
 * that malformed names give an empty result. One test walks a table of spellings. The other
 * compares parsed values with == and reads an interface name from one.
 */
#include "visa/resource_name.h"

#include <gtest/gtest.h>

namespace visa {
namespace {

struct NameCase {
  const char* text;
  const char* canonical;  // nullptr: not a resource name
};

TEST(ResourceName, ParsesToOneCanonicalSpelling) {
  // Letter case, a missing interface number and a missing ::INSTR are evened out, so "GPIB::7"
  // gives "GPIB0::7::INSTR". Out-of-range numbers are refused, such as GPIB address 31 or port
  // 70000.
  const NameCase cases[] = {
      {"ASRL3::INSTR", "ASRL3::INSTR"},
      {"asrl3::instr", "ASRL3::INSTR"},
      {"ASRL3", "ASRL3::INSTR"},
      {"ASRL::INSTR", "ASRL0::INSTR"},
      {"ASRL12::INSTR", "ASRL12::INSTR"},
      {"GPIB::7", "GPIB0::7::INSTR"},
      {"GPIB0::7::INSTR", "GPIB0::7::INSTR"},
      {"gpib1::22::instr", "GPIB1::22::INSTR"},
      {"GPIB0::7::3::INSTR", "GPIB0::7::3::INSTR"},
      {"GPIB::7::3", "GPIB0::7::3::INSTR"},
      {"TCPIP::127.0.0.1::5025::SOCKET", "TCPIP0::127.0.0.1::5025::SOCKET"},
      {"tcpip1::host.example::1234::socket", "TCPIP1::host.example::1234::SOCKET"},
      {"ASRL3::INSTR::X", nullptr},
      {"ASRLx::INSTR", nullptr},
      {"ASRL-1::INSTR", nullptr},
      {"GPIB", nullptr},
      {"GPIB::", nullptr},
      {"GPIB::31", nullptr},
      {"GPIB::7::31", nullptr},
      {"GPIB::7::3::4::INSTR", nullptr},
      {"GPIB:7", nullptr},
      {"TCPIP::host::0::SOCKET", nullptr},
      {"TCPIP::host::70000::SOCKET", nullptr},
      {"TCPIP::::5025::SOCKET", nullptr},
      {"TCPIP::host::5025::INSTR", nullptr},
      {"USB0::1::2::3::INSTR", nullptr},
      {"", nullptr},
  };
  for (const NameCase& c : cases) {
    const auto r = ParseResourceName(c.text);
    if (!c.canonical) {
      // The message is built only when the expectation fails, so r holds a value whenever it is
      // dereferenced here.
      EXPECT_FALSE(r) << c.text << " parsed as " << r->Canonical();
      continue;
    }
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->Canonical(), c.canonical) << c.text;
  }
}

TEST(ResourceName, SameResourceCompareEqual) {
  EXPECT_EQ(*ParseResourceName("GPIB::7"), *ParseResourceName("gpib0::7::INSTR"));
  EXPECT_FALSE(*ParseResourceName("GPIB::7") == *ParseResourceName("GPIB1::7"));
  // A secondary address of 0 is an address of its own, not the same as having none.
  EXPECT_FALSE(*ParseResourceName("GPIB::7") == *ParseResourceName("GPIB::7::0"));
  EXPECT_EQ(ParseResourceName("ASRL4::INSTR")->InterfaceName(), "ASRL4");
}

}  // namespace
}  // namespace visa
