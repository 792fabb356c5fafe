// The '++' adapter texts and alias lines, without any I/O.

#include "visa/gpib_adapter_protocol.h"

#include <gtest/gtest.h>

#include "visa/alias_file.h"
#include "visa/gpib_adapter_target.h"

namespace visa {
namespace {

TEST(GpibAdapterProtocol, EscapesTheCharactersTheAdapterWouldTakeForItself) {
  // An escape character goes before line feed, carriage return, plus and escape itself, and before
  // each plus singly. Other bytes pass as they are, null included, which is why that case gives
  // its length.
  const std::pair<std::string, std::string> cases[] = {
      {"*IDN?\n", "*IDN?\x1b\n"},
      {"++clr", "\x1b+\x1b+clr"},
      {"a\rb\x1b", "a\x1b\rb\x1b\x1b"},
      {std::string("\0\x7f\xff", 3), std::string("\0\x7f\xff", 3)},
      {"", ""},
  };
  for (const auto& [raw, escaped] : cases) {
    EXPECT_EQ(EscapeAdapterData(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()), escaped) << raw;
  }
}

TEST(GpibAdapterProtocol, CommandArguments) {
  EXPECT_EQ(AdapterAddressArgument(7, std::nullopt), "7");
  // A secondary address is sent with 96 added: 0 becomes 96 and 30 becomes 126. Secondary address
  // 0 therefore differs from none, which adds nothing to the text.
  EXPECT_EQ(AdapterAddressArgument(0, 0), "0 96");
  EXPECT_EQ(AdapterAddressArgument(30, 30), "30 126");
  EXPECT_EQ(AdapterReadCommand(false, '\n'), "++read eoi");
  EXPECT_EQ(AdapterReadCommand(true, '\n'), "++read 10");
  EXPECT_EQ(AdapterReadCommand(true, '\r'), "++read 13");
  // The time left is held between 1 and 3000 ms: 0 is raised to 1, 20000 cut to 3000, and a
  // negative value also gives 3000.
  const std::pair<long long, int> timeouts[] = {{-1, 3000}, {0, 1}, {1, 1}, {500, 500}, {3000, 3000}, {20000, 3000}};
  for (const auto& [left, ms] : timeouts) EXPECT_EQ(AdapterReadTimeoutMs(left), ms) << left;
}

TEST(GpibAdapterProtocol, StatusByteAnswers) {
  // -1 marks a line that must be refused. Blanks around the number are allowed, but it has to be
  // plain decimal, with nothing after it, and fit a byte: 255 passes, 256 does not.
  const std::pair<std::string, int> cases[] = {
      {"0", 0}, {"16", 16}, {" 80 ", 80}, {"255", 255}, {"256", -1}, {"", -1}, {"-1", -1}, {"1x", -1}, {"0x10", -1},
  };
  for (const auto& [line, value] : cases) {
    ViUInt16 stb = 999;
    EXPECT_EQ(ParseAdapterStatusByte(line, &stb), value >= 0) << line;
    if (value >= 0) {
      EXPECT_EQ(stb, value) << line;
    }
  }
}

TEST(GpibAdapterTarget, SerialAndTcpTargets) {
  struct Case {
    const char* text;
    bool ok;
    const char* where;
  };
  const Case cases[] = {
      {"gpib-adapter:/dev/ttyUSB0", true, "/dev/ttyUSB0"},
      {"gpib-adapter-tcp:lab-gpib", true, "lab-gpib:1234"},
      {"gpib-adapter-tcp:10.0.0.5:4321", true, "10.0.0.5:4321"},
      {"gpib-adapter-tcp:[fe80::1]", true, "[fe80::1]:1234"},
      {"gpib-adapter-tcp:[::1]:99", true, "[::1]:99"},
      {"gpib-adapter:ttyUSB0", false, ""},
      {"gpib-adapter:", false, ""},
      {"gpib-adapter-tcp:", false, ""},
      {"gpib-adapter-tcp:host:0", false, ""},
      {"gpib-adapter-tcp:host:70000", false, ""},
  };
  for (const Case& c : cases) {
    AdapterTarget t;
    std::string why;
    // True for the malformed targets too: the prefix alone decides, so the parser gets to see them
    // and can say what is wrong.
    EXPECT_TRUE(IsAdapterTarget(c.text)) << c.text;
    ASSERT_EQ(ParseAdapterTarget(c.text, &t, &why), c.ok) << c.text;
    if (c.ok) {
      // Where fills in port 1234 if the text names none and keeps the brackets of an IPv6 host, so
      // the port stays distinguishable.
      EXPECT_EQ(t.Where(), c.where);
    } else {
      EXPECT_FALSE(why.empty()) << c.text;
    }
  }
  EXPECT_FALSE(IsAdapterTarget("tcp:host:1234"));
}

TEST(GpibAdapterAliases, BoardAndDeviceLines) {
  const AliasFile f = ParseAliasFile(
      "GPIB = gpib-adapter:/dev/ttyUSB0\n"
      "gpib2 = gpib-adapter-tcp:lab-gpib\n"
      "GPIB2::7::INSTR = gpib-adapter:/dev/ttyUSB1\n"
      "GPIB3 = /dev/ttyUSB2\n"
      "GPIB4 = sim:VARO4\n"
      "ASRL1::INSTR = gpib-adapter:/dev/ttyUSB0\n"
      "GPIB5 = gpib-adapter:relative\n",
      "visa.conf");
  ASSERT_EQ(f.gpib_boards.size(), 2u);
  ASSERT_NE(f.FindGpibBoard(0), nullptr);
  EXPECT_EQ(f.FindGpibBoard(0)->target, "gpib-adapter:/dev/ttyUSB0");
  ASSERT_NE(f.FindGpibBoard(2), nullptr);
  EXPECT_EQ(f.FindGpibBoard(2)->line, 2);
  EXPECT_EQ(f.FindGpibBoard(1), nullptr);
  // GPIB2 has a board line as well; the line for its device 7 is kept apart from it as an ordinary
  // alias.
  ASSERT_EQ(f.aliases.size(), 1u);
  EXPECT_EQ(f.aliases[0].resource.Canonical(), "GPIB2::7::INSTR");
  ASSERT_EQ(f.errors.size(), 4u);
  EXPECT_NE(f.errors[0].find("visa.conf:4"), std::string::npos) << f.errors[0];
  EXPECT_NE(f.errors[1].find("visa.conf:5"), std::string::npos) << f.errors[1];
  EXPECT_NE(f.errors[2].find("GPIB resources only"), std::string::npos) << f.errors[2];
  EXPECT_NE(f.errors[3].find("visa.conf:7"), std::string::npos) << f.errors[3];
}

}  // namespace
}  // namespace visa
