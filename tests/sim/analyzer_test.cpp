// The analyzer core on a fake clock: identity, handshakes, both languages, the error
// queue and status, packed replies, continuous mode, faults and device clear.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "sim/status.h"
#include "sim_fixture.h"

namespace sim {
namespace {

using namespace std::chrono_literals;
using testing::Bench;
using testing::FloatBits;
using testing::Le;
using testing::WordAsFloat;
using testing::WordAsInt;

// Each model gets its own bench because the model is part of the Options the analyzer is built
// from. The serial number and firmware given there must come back in the reply.
TEST(Identity, EachModelNamesItselfAndItsSerialAndFirmware) {
  struct Case {
    Model model;
    const char* reply;
  };
  for (const Case& c : {Case{Model::VARO1, "ORTELL,VARO1,4711,3.02\n"},
                        Case{Model::VARO4, "ORTELL,VARO4,4711,3.02\n"},
                        Case{Model::VARO8, "ORTELL,VARO8,4711,3.02\n"}}) {
    Options o;
    o.model = c.model;
    o.serial_number = "4711";
    o.firmware = "3.02";
    Bench b(o);
    EXPECT_EQ(b.Ask("*IDN?"), c.reply);
    b.Packed();
    // In packed mode the identity travels as ASCII inside one block.
    const std::string id(c.reply, std::strlen(c.reply) - 1);
    // The block header is # followed by the number of length digits, then the length: 22
    // characters of identity give #222 before the text. The line feed is not counted.
    EXPECT_EQ(b.Ask("*IDN?"), "#2" + std::to_string(id.size()) + id + "\n");
  }
}

TEST(Handshake, ResetAndOpcAnswerExactlyTwoBytesEvenFromPackedMode) {
  Bench b;
  EXPECT_EQ(b.Ask("*RST;*OPC?"), "1\n");
  b.Packed();
  EXPECT_EQ(b.Ask("CYCL 1.0;*OPC?"), "#111\n");
  // The reset brings back text replies and SCPI before *OPC? is answered.
  EXPECT_EQ(b.Ask("*RST;*OPC?"), "1\n");
  // ERRALL? belongs to the short language. Its silence shows that the reset went back to SCPI, and
  // the next query finds the error it left.
  EXPECT_EQ(b.Ask("ERRALL?"), "");
  EXPECT_EQ(b.Ask(":SYST:ERR:ALL?"), "-113,\"Undefined header\"\n");
}

// The host's single-value query sends each function without a channel, in whichever
// language the analyzer is in, and takes the number at the start of the reply.
TEST(FunctionQueries, EveryChannelLessQueryGivesOneNumberInBothLanguages) {
  const char* queries[] = {
      "UAC?",  "UCF?",  "UDC?", "UTRMS?", "UFF?",  "UMAX?", "UMIN?", "UPP?",  "UREC?", "IAC?",  "ICF?",
      "IDC?",  "ITRMS?", "IFF?", "IMAX?",  "IMIN?", "IPP?",  "IREC?", "EP?",   "ES?",   "EI?",   "EQ?",
      "FLDC?", "FLDX?", "FLLT?", "FLMO?",  "FLST?", "FLTR?", "FSTR?", "FREQ?", "P?",    "PM?",   "SM?",
      "QM?",   "S?",    "PF?",  "PHI?",   "Q?",    "HUHD?", "HIHD?", "CYCL?", "DIST?"};
  for (bool short_language : {false, true}) {
    Bench b;
    if (short_language) b.Ask("SYST:LANG SHORT");
    for (const char* q : queries) {
      SCOPED_TRACE(std::string(q) + (short_language ? " SHORT" : " SCPI"));
      const std::string reply = b.Ask(q);
      ASSERT_FALSE(reply.empty());
      EXPECT_EQ(reply.back(), '\n');
      EXPECT_EQ(reply.find(','), std::string::npos) << reply;  // one value, not an array
      char* end = nullptr;
      std::strtod(reply.c_str(), &end);
      EXPECT_EQ(*end, '\n') << reply;
    }
    // Asked once after the whole loop, because a query could give a number and still queue an
    // error.
    EXPECT_EQ(b.Ask(short_language ? "ERRALL?" : ":SYST:ERR:ALL?"), "0,\"No error\"\n");
  }
  // Without a channel the reading is channel 1's.
  Bench b;
  b.Ask("SYST:LANG SHORT");
  EXPECT_EQ(b.Ask("UTRMS?"), b.Ask("UTRMS1?"));
  EXPECT_EQ(b.Ask("PHI?;PF?"), b.Ask("PHI1?;PF1?"));
}

// A direct discovery's questions, in the forms its parsers take: the options word as a
// leading integer, a quoted sensor line, "count,ranges" per detector, "x" + items.
TEST(Discovery, AnswersEveryQuestionOfTheDirectRoute) {
  struct Case {
    Model model;
    const char* line;
    const char* reply;
  };
  // In the range lists the first number is the count of those that follow: 8 ranges for detector 0
  // of a voltage channel, 6 for detector 1. The DET line must come first because the list belongs
  // to the detector chosen for that channel. In the option word of VARO8, 134350603 is 8 << 24
  // (134217728) plus 131072 plus the 1803 that VARO4 reports.
  const Case cases[] = {
      {Model::VARO4, ":SYST:OPT?", "1803\n"},
      {Model::VARO8, ":SYST:OPT?", "134350603\n"},  // CE option, 8 channels in bits 24-27
      {Model::VARO4, ":SENS:CURR:IDEN1?", "\"Clamp 100A, 1mV/A\"\n"},
      {Model::VARO4, ":SENS:CURR:IDEN4?", "\"No clamp\"\n"},
      {Model::VARO4, ":SENS:VOLT:DET2 0\n:SENS:VOLT:RANG:LINT2?", "8,1,3,10,30,100,300,600,1000\n"},
      {Model::VARO8, ":SENS:VOLT:DET8 1\n:SENS:VOLT:RANG:LINT8?", "6,0.03,0.1,0.3,1,3,10\n"},
      {Model::VARO4, ":SENS:CURR:DET1 1\n:SENS:CURR:RANG:LINT1?", "6,0.01,0.03,0.1,0.3,1,3\n"},
      {Model::VARO8, ":SENS:CURR:DET3 2\n:SENS:CURR:RANG:LINT3?", "4,0.1,0.3,1,3\n"},
      {Model::VARO4, ":SENS:FILT:LFIL?", "\"0,Off;1,2 kHz;2,20 kHz;3,100 kHz;\"\n"},
      {Model::VARO4, ":INP:LCO?", "\"0,AC+DC;1,AC;2,DC;\"\n"},
      {Model::VARO8, ":SENS:LWIR? 1",
       "\"0,1 x single phase;1,3-phase 3-wire;2,3-phase 4-wire;3,3-phase 3-wire Aron;\"\n"},
      // Channels and groups the analyzer does not have are refused.
      {Model::VARO4, ":SENS:CURR:IDEN5?", ""},
      {Model::VARO1, ":SENS:VOLT:RANG:LINT2?", ""},
      {Model::VARO4, ":SENS:LWIR? 1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Options o;
    o.model = c.model;
    Bench b(o);
    b.analyzer.Write(std::string(c.line) + "\n");
    EXPECT_EQ(b.Drain(), c.reply);
    // Ties silence to the error queue both ways: a line without a reply must have queued an error,
    // and one with a reply must not.
    EXPECT_EQ(b.Ask(":SYST:ERR:ALL?") == "0,\"No error\"\n", *c.reply != '\0');
  }
  Options o;
  o.option_word = 0x500;
  Bench b(o);
  EXPECT_EQ(b.Ask(":SYST:OPT?"), "1280\n");
}

// Each language understands its own forms and rejects the other's.
TEST(Language, CommandFormsPerLanguage) {
  struct Case {
    bool short_language;
    const char* line;
    const char* reply;  // "" when the line must fail with "Undefined header"
  };
  // SCPI headers work in short or long form, in either case, and with or without the leading
  // colon, and a channel number may stand in the middle, as in RANGE3:UPPER. CONT OFF and :GTL
  // work in both languages. FRMT PACKED takes effect inside its own line, so the *OPC? after it
  // already answers with a block.
  const Case cases[] = {
      {false, "*IDN?;:GTL", "ORTELL,VARO4,101234,2.10\n"},
      {false, ":SYST:ERR:ALL?", "0,\"No error\"\n"},
      {false, "system:error:all?", "0,\"No error\"\n"},
      {false, "SYSTem:ERRor:NEXT?", "0,\"No error\"\n"},
      {false, ":SYST:LANG?", "SCPI\n"},
      {false, "SENS:CURR:RANG:AUTO2 1;*OPC?", "1\n"},
      {false, "SENSE:VOLTAGE:RANGE3:UPPER 300.0;*OPC?", "1\n"},
      {false, "\n*RST;:SOUR:DIG:COND4 1;:SOUR:DIG:COND1 1;*OPC?", "1\n"},
      {false, "CONT OFF;:GTL;*OPC?", "1\n"},
      {false, "ERRALL?", ""},
      {false, "UTRMS1?", ""},
      {false, "FRMT PACKED", ""},
      {true, "ERRALL?", "0,\"No error\"\n"},
      {true, "LANG?", "SHORT\n"},
      {true, "FRMT PACKED;*OPC?", "#111\n"},
      {true, ":SYST:ERR:ALL?", ""},
      {true, "CONT OFF;:GTL;*OPC?", "1\n"},
      {true, "SENS:CURR:DET1 0", ""},
      {true, "MODE 7", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Bench b;
    if (c.short_language) b.Ask("SYST:LANG SHORT");
    std::string_view line = c.line;
    if (line.front() == '\n') line.remove_prefix(1);
    const std::string reply = b.Ask(line);
    if (*c.reply) {
      EXPECT_EQ(reply, c.reply);
    }
    b.Ask(c.short_language ? "FRMT ASCII" : "FORM ASC");  // text replies, whatever the line did
    const std::string errors = b.Ask(c.short_language ? "ERRALL?" : ":SYST:ERR:ALL?");
    EXPECT_EQ(errors == "0,\"No error\"\n", *c.reply != '\0') << errors;
  }
}

TEST(Language, SwitchesBackAndDeviceClearReturnsToScpi) {
  Bench b;
  EXPECT_EQ(b.Ask("SYST:LANG SHORT;*OPC?"), "1\n");
  EXPECT_EQ(b.Ask("LANG SCPI;*OPC?"), "1\n");
  EXPECT_EQ(b.Ask(":SYST:LANG?"), "SCPI\n");
  b.Ask("SYST:LANG SHORT");
  b.analyzer.DeviceClear();
  EXPECT_EQ(b.Ask(":SYST:ERR:ALL?"), "0,\"No error\"\n");
}

// The settings script the program writes must run without a single error, with the
// text handshake before packed replies and the block handshake after.
TEST(SettingsScript, EveryLineIsAcceptedAndConfirmed) {
  // The order of the script matters. SENS lines come before SYST:LANG SHORT because the short
  // language rejects them, the short commands follow it, and FRMT PACKED is last because it
  // changes how *OPC? answers.
  const char* script[] = {
      "SENS:CURR:DET1 0;*OPC?",        "SENS:VOLT:DET1 1;*OPC?",
      "SENS:CURR:RANG:AUTO1 0;*OPC?",  "SENS:VOLT:RANG:AUTO1 1;*OPC?",
      "SENS:CURR:RANG1 5.000000;*OPC?", "SENS:CURR:SCAL1 1.000000;*OPC?",
      "SENS:VOLT:SCAL1 1.000000;*OPC?", "SYST:LANG SHORT;*OPC?",
      "MODE 0;*OPC?",                  "AIHI1 10.000000;*OPC?",
      "AILO1 0.000000;*OPC?",          "AOHI3 10.000000;*OPC?",
      "AOLO3 0.000000;*OPC?",          "AOIX3  Utrms:3;*OPC?",
      "CYCL 2.000000;AVER 0;COUPL 0,0;SYNC 1,0;FILT 0,0;SCPL 0,0;HREF 0,0;*OPC?",
      "TRDE 1,0;TRDF 0,0;TRDL 1.000000,0;TRDH 2.000000,0;*OPC?",
      "WIRE 0;ARON 0;*OPC?",
      "COUPL 0,1;SYNC 4,1;FILT 0,1;SCPL 0,1;HREF 0,1;*OPC?",
      "TRGA 0,2;TRGP 0,2;TRGT 0, 2;SYNC 0,2;FILT 0,2;SCPL 0,2;HREF 0,2;*OPC?",
      "WIRE 1,1;ARON 0,1;*OPC?",
      "FLPS 1;*OPC?",                  "HTIM 3600;*OPC?",
      "EDIT 0;EVAL 1;SMOO 0;*OPC?",    "FLPS 12;FTIM 600;*OPC?",
      "COUPL 0,0;SYNC 0,0;FDIV 1,0;*OPC?",
      "TSRC1 0;*OPC?", "TFUN1 1;*OPC?", "TLIB1 0.500000;*OPC?", "TLIA1 1.500000;*OPC?",
      "TDUR1 0.100000;*OPC?", "TOCR1 3;*OPC?", "TACR1 0;*OPC?",
      "TACR 1;TOCR 2;TSRC 0;TLIA 1.000000;TLIB 2.000000;TDT 0.100000;TDU 5.000000;TDX 1;"
      "TDUR 1.000000;TREC 0.500000; TPRE 10;FILT 0;SYNC 0;COUPL 0;WIRE 0;*OPC?",
      "TACR 1,1;TOCR 2,1;TSRC 0,1;TLIA 1.000000,1;TLIB 2.000000,1;TDT 0.100000,1;"
      "TDU 5.000000,1;TDX 1,1;FILT 0,1;SYNC 0,1;COUPL 0,1;*OPC?",
      "ZSUP 0;*OPC?",                  "FRMT PACKED;*OPC?",
  };
  Options o;
  o.model = Model::VARO8;
  Bench b(o);
  bool packed = false;
  for (const char* line : script) {
    SCOPED_TRACE(line);
    // Set before the line is sent, since the *OPC? on the FRMT PACKED line itself already answers
    // as a block.
    if (std::string_view(line).starts_with("FRMT PACKED")) packed = true;
    EXPECT_EQ(b.Ask(line), packed ? "#111\n" : "1\n");
  }
  EXPECT_EQ(b.Ask("CYCL?"), "#14" + Le(FloatBits(2.0f)) + "\n");
  EXPECT_EQ(b.Ask("HTIM?"), "#14" + Le(3600) + "\n");
  // The argument selects which copy of the setting to read: TRDE 1,0 set copy 0 to 1, and WIRE 1,1
  // set copy 1 to 1, which the later WIRE 0 without an index did not touch.
  EXPECT_EQ(b.Ask("TRDE? 0"), "#14" + Le(1) + "\n");
  EXPECT_EQ(b.Ask("WIRE? 1"), "#14" + Le(1) + "\n");
  EXPECT_EQ(b.Ask("AOIX3?"), "#17Utrms:3\n");
  EXPECT_EQ(b.Ask("ERRALL?"), "#212" + std::string("0,\"No error\"") + "\n");
  EXPECT_EQ(b.Ask("GTL"), "");
  EXPECT_EQ(b.analyzer.Remote(), RemoteState::Local);
  b.Ask("LEN");
  EXPECT_EQ(b.analyzer.Remote(), RemoteState::Lockout);
}

// Bit-exact packed replies against hand-made bytes.
TEST(Packed, JoinedQueryGivesOneBlockPerQueryThenLineFeed) {
  using namespace std::chrono;
  Bench b;
  b.clock.SetWall(time_point_cast<base::Clock::Duration>(sys_days{year{2026} / December / 17}) +
                  14h + 25min + 30s);
  b.Packed();
  b.Ask("CYCL 0.25");
  b.analyzer.PressKey(84);
  const std::string reply = b.Ask("DATE?;TIME?;CYCR?;KEY?;KEY?;INTR1?");
  // Date and time are packed as decimal digits in hex nibbles: 17 December 2026 is 0x20261217 and
  // 14:25:30 is 0x14253000. 0x3E800000 is the float 0.25. The first KEY? takes the pressed 84, so
  // the second finds 0, and INTR1? is 0 because no integration was started.
  const std::string expected = "#14" + Le(0x20261217) + "#14" + Le(0x14253000) + "#14" +
                               Le(0x3E800000) + "#14" + Le(84) + "#14" + Le(0) + "#14" + Le(0) +
                               "\n";
  EXPECT_EQ(reply, expected);
}

TEST(Packed, BlockLengthsFollowTheWordCounts) {
  struct Case {
    const char* query;
    std::string header;
    std::size_t words;
  };
  // A range includes both ends and each value is a four-byte word: (1:40) is 40 words or 160
  // bytes, and (0:99) is 100 words or 400 bytes. The digit after # grows with the length, from #14
  // to #212 and #3160.
  const Case cases[] = {
      {"UTRMS1?", "#14", 1},         {"HUAM1? (1:40)", "#3160", 40},
      {"HIAM2? (3:3)", "#14", 1},    {"FLRM1? (0:31)", "#3128", 32},
      {"VAR? (1:3)", "#212", 3},     {"HPAM1? (0:99)", "#3400", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    Bench b;
    b.Packed();
    const std::string reply = b.Ask(c.query);
    ASSERT_EQ(reply.size(), c.header.size() + 4 * c.words + 1);
    EXPECT_EQ(reply.substr(0, c.header.size()), c.header);
    EXPECT_EQ(reply.back(), '\n');
  }
}

TEST(Packed, TextRepliesCarryTheSameValues) {
  Bench b;
  b.Ask("SYST:LANG SHORT");
  const std::string text = b.Ask("UTRMS1?;FREQ1?;INCA1?");
  const double u = std::stod(text.substr(0, text.find(';')));
  b.Ask("FRMT PACKED");
  const std::string packed = b.Ask("UTRMS1?;FREQ1?;INCA1?");
  // Each block is 3 header bytes and 4 data bytes, so three of them and the line feed make 22. The
  // first word starts at 3 and the third at 2 * 7 + 3 = 17.
  ASSERT_EQ(packed.size(), 3 * 7 + 1u);
  EXPECT_NEAR(WordAsFloat(packed.substr(3, 4)), u, 1e-3);
  EXPECT_EQ(WordAsInt(packed.substr(17, 4)), 1);  // an inductive load
  // Text fields stay short enough for a reader that looks for ";" within 13 bytes.
  EXPECT_LE(text.find(';'), 12u);
}

TEST(ErrorQueue, KeepsOrderReportsAllAndEmpties) {
  Bench b;
  b.Ask("SYST:LANG SHORT");
  // Five faults in one line: an error does not stop the rest from running, so each part leaves its
  // entry in order. 300 is refused because the event enable register holds 8 bits.
  b.Ask("BOGUS 1;MODE 9;CYCL;UTRMS99?;*ESE 300");
  EXPECT_EQ(b.Ask("ERRALL?"),
            "-113,\"Undefined header\",-222,\"Data out of range\",-109,\"Missing parameter\","
            "-114,\"Header suffix out of range\",-222,\"Data out of range\"\n");
  EXPECT_EQ(b.Ask("ERRALL?"), "0,\"No error\"\n");
  // More errors than the queue holds. The overflow entry must be the last one, which the line feed
  // in the search text below checks.
  for (int i = 0; i < 40; ++i) b.Ask("BOGUS");
  const std::string full = b.Ask("ERRALL?");
  EXPECT_NE(full.find("-350,\"Queue overflow\"\n"), std::string::npos);
  EXPECT_EQ(b.Ask("ERR?"), "0,\"No error\"\n");
}

TEST(Status, EventStatusAndStatusByte) {
  Bench b;
  const auto now = [&] { return b.clock.Now(); };
  EXPECT_EQ(b.Ask("*ESR?"), "128\n");  // power on
  EXPECT_EQ(b.Ask("*ESR?"), "0\n");
  // 33 enables operation complete (1) and command error (32) in the event register; 32 lets the
  // event summary bit request service.
  b.Ask("*ESE 33;*SRE 32");
  EXPECT_EQ(b.analyzer.StatusByte(now()), 0);
  b.Ask("*OPC");
  // *OPC sets event bit 1, which passes mask 33 and raises the summary bit, and that passes mask
  // 32 and raises the master bit.
  EXPECT_EQ(b.analyzer.StatusByte(now()), stb::kEsb | stb::kMss);
  b.analyzer.Write("*IDN?\n");
  EXPECT_EQ(b.analyzer.StatusByte(now()), stb::kMav | stb::kEsb | stb::kMss);
  b.Drain();
  EXPECT_EQ(b.Ask("*ESR?"), "1\n");
  // Reading *ESR? cleared the event, so both summary bits fall with it.
  EXPECT_EQ(b.analyzer.StatusByte(now()), 0);
  b.Ask("NOPE");
  EXPECT_EQ(b.Ask("*ESR?"), "32\n");  // command error
  b.Ask("NOPE;*CLS");
  EXPECT_EQ(b.Ask(":SYST:ERR?"), "0,\"No error\"\n");
  // *CLS emptied the queue but kept the two enable masks.
  EXPECT_EQ(b.Ask("*ESE?;*SRE?;*TST?"), "33;32;0\n");
}

TEST(Continuous, OneReplyPerCycleScaledByTimeScale) {
  Options o;
  o.time_scale = 0.01;
  Bench b(o);
  b.Packed();
  b.Ask("CYCL 0.5");
  EXPECT_EQ(b.Ask("ACTN;DATE?;TIME?;CYCR?;KEY?;UTRMS1?"), "");  // defines, does not answer
  EXPECT_EQ(b.Ask("CONT ON"), "");
  EXPECT_TRUE(b.analyzer.Continuous());
  ASSERT_TRUE(b.analyzer.NextOutputTime());
  // A cycle of 0.5 s times the scale 0.01 is 5 ms.
  EXPECT_EQ(*b.analyzer.NextOutputTime() - b.clock.Now(), 5ms);
  // Five blocks of 7 bytes and one line feed, 36 bytes per reading.
  const std::size_t reading = 5 * 7 + 1;
  b.clock.Advance(4ms);
  EXPECT_EQ(b.Drain(), "");
  b.clock.Advance(1ms);
  std::string r = b.Drain();
  ASSERT_EQ(r.size(), reading);
  // CYCR? is the third block, from byte 14. It reports the cycle as set, 0.5, not the scaled 5 ms.
  EXPECT_EQ(r.substr(14, 7), "#14" + Le(FloatBits(0.5f)));
  b.analyzer.PressKey(84);
  b.clock.Advance(10ms);
  r = b.Drain();
  // 10 ms covers two cycles. The key is the fourth block, with its data at 3 * 7 + 3 = 24, and 84
  // appears in the first reading but not in the second.
  ASSERT_EQ(r.size(), 2 * reading);
  EXPECT_EQ(WordAsInt(r.substr(24, 4)), 84);
  EXPECT_EQ(WordAsInt(r.substr(reading + 24, 4)), 0);
  b.Ask("CONT OFF");
  b.clock.Advance(100ms);
  EXPECT_EQ(b.Drain(), "");
  EXPECT_FALSE(b.analyzer.NextOutputTime());
}

// Without a cycle delay the readings come as fast as the host takes them, one at a
// time, with no clock advancing at all.
TEST(Continuous, NoCycleDelayGivesOneReadingPerDemand) {
  Options o;
  o.time_scale = 0.0;
  Bench b(o);
  b.Packed();
  b.Ask("CYCL 3600");
  EXPECT_EQ(b.Ask("ACTN;CYCR?;KEY?"), "");
  EXPECT_EQ(b.analyzer.NextOutputTime(), std::nullopt);
  // Write and not Ask, because Ask also collects output and would take the first reading.
  b.analyzer.Write("CONT ON\n");
  const std::size_t reading = 2 * 7 + 1;
  ASSERT_EQ(b.analyzer.NextOutputTime(), b.clock.Now());
  // Asking what is waiting makes a reading, asking again does not make another.
  EXPECT_EQ(b.analyzer.Available(b.clock.Now()), reading);
  EXPECT_EQ(b.analyzer.Available(b.clock.Now()), reading);
  // A short read leaves the rest of the reading; nothing new until it is taken.
  EXPECT_EQ(b.analyzer.Read(4, b.clock.Now()).size(), 4u);
  // 4 of the 15 bytes are gone, so 11 remain. The large limit does not pull in a second reading.
  EXPECT_EQ(b.analyzer.Read(1 << 20, b.clock.Now()).size(), reading - 4);
  b.analyzer.PressKey(84);
  std::string keys;
  for (int i = 0; i < 3; ++i) {
    const std::string r = b.Drain();
    ASSERT_EQ(r.size(), reading) << i;
    keys += std::to_string(WordAsInt(r.substr(10, 4))) + " ";
  }
  EXPECT_EQ(keys, "84 0 0 ");
  // A scripted press with a given reading: the third from now carries it, once.
  b.analyzer.PressKeyAfter(3, 84);
  keys.clear();
  for (int i = 0; i < 5; ++i) keys += std::to_string(WordAsInt(b.Drain().substr(10, 4))) + " ";
  EXPECT_EQ(keys, "0 0 84 0 0 ");
  b.Ask("CONT OFF");
  EXPECT_EQ(b.Drain(), "");
  EXPECT_EQ(b.analyzer.NextOutputTime(), std::nullopt);
}

// A continuous reading answers its acquisition line as the same queries asked in a
// step reading at the same instant would, byte for byte, reading after reading.
TEST(Continuous, ReadingsEqualTheSameQueriesAskedAtTheSameInstant) {
  const char* lists[] = {
      "UTRMS1?;UAC1?;UDC1?;UPP1?;UREC1?;UCF1?;UFF1?;UMAX1?",
      "UTRMS1?;UTRMS2?;UTRMS3?;ITRMS1?;ITRMS2?;P1?;P2?;Q4?;S4?;PF4?;FREQ1?;EP1?;INTR1?;DIST1?",
      "UTRMS5?;UPP14?;IMAX6?;HUAM1? (1:40);HPAM5? (0:99);FLRM1? (0:31);VAR? (1:3);SSAM?",
  };
  for (Model model : {Model::VARO4, Model::VARO8}) {
    for (const char* list : lists) {
      SCOPED_TRACE(list);
      Options o;
      o.model = model;
      o.time_scale = 0.0;
      // Two analyzers with the same options. The time steps, key presses and other events below go
      // to both, so a difference can come only from how the reading was asked for.
      Bench cont(o), step(o);
      for (Bench* b : {&cont, &step}) {
        b->Packed();
        b->Ask("START;FORM \"a=1.5\"");
      }
      cont.Ask(std::string("ACTN;DATE?;TIME?;CYCR?;KEY?;") + list);
      cont.analyzer.Write("CONT ON\n");
      for (int i = 0; i < 200; ++i) {
        for (Bench* b : {&cont, &step}) {
          b->clock.Advance(std::chrono::microseconds(3700 + 10 * i));
          if (i % 7 == 3) b->analyzer.PressKey(84 + i);
          if (i % 50 == 0) b->analyzer.SetDigitalInputs(static_cast<std::uint32_t>(i));
          if (i == 120) b->analyzer.Write("FORM \"a=2\nb=3\"\n");
        }
        const std::string reading = cont.Drain();
        // INIM takes the place of ACTN: the same list is answered at once instead of being stored.
        ASSERT_EQ(reading, step.Ask(std::string("INIM;DATE?;TIME?;CYCR?;KEY?;") + list)) << i;
      }
    }
  }
}

TEST(Continuous, AHostThatStopsReadingDoesNotMakeItQueueForEver) {
  Bench b;
  b.Packed();
  b.Ask("CYCL 0.1;ACTN;UTRMS1?");
  b.Ask("CONT ON");
  b.clock.Advance(std::chrono::hours(10));
  const std::string r = b.Drain();
  EXPECT_GT(r.size(), 0u);
  // Ten hours at 0.1 s would be 360000 readings; the backlog is held to at most 64 readings of 8
  // bytes.
  EXPECT_LE(r.size(), 64u * 8u);
  b.clock.Advance(100ms);
  EXPECT_EQ(b.Drain().size(), 8u);  // then one per cycle again
}

TEST(Continuous, WithoutAnAcquisitionLineRepeatsTheLastQuery) {
  Bench b;
  b.Packed();
  b.Ask("CYCL 1");
  EXPECT_EQ(b.Ask("FREQ1?").size(), 8u);
  b.Ask("CONT ON");
  b.clock.Advance(3s);
  // 3 s at one cycle per second gives three copies of the 8-byte reply: one block of 7 and a line
  // feed.
  EXPECT_EQ(b.Drain().size(), 3 * 8u);
}

TEST(Integration, EnergyGrowsWithIntegrationTime) {
  Bench b;
  b.Packed();
  b.Ask("START");
  b.clock.Advance(3600s);
  const std::string r = b.Ask("INTR1?;EP1?;P1?");
  // INTR1? counts milliseconds, so one hour is 3600000.
  EXPECT_EQ(WordAsInt(r.substr(3, 4)), 3600000);
  // Over one hour, energy in watt-hours has the same number as mean power in watts. The 60.0
  // leaves room because P1? is a single reading and not the mean.
  EXPECT_NEAR(WordAsFloat(r.substr(10, 4)), WordAsFloat(r.substr(17, 4)), 60.0);
  b.Ask("STOP");
  b.clock.Advance(3600s);
  EXPECT_EQ(WordAsInt(b.Ask("INTR1?").substr(3, 4)), 3600000);
}

// Each scripted fault, as the host sees it.
TEST(Faults, EachFaultShowsOnTheWire) {
  Bench b;
  b.Packed();
  Faults f;
  f.wrong_opc = true;
  b.analyzer.SetFaults(f);
  EXPECT_EQ(b.Ask("*OPC?"), "#110\n");

  f = {};
  f.corrupt_header = true;
  b.analyzer.SetFaults(f);
  EXPECT_EQ(b.Ask("KEY?;KEY?"), "$14" + Le(0) + "$14" + Le(0) + "\n");

  f = {};
  f.short_block = true;
  b.analyzer.SetFaults(f);
  // The header still promises 4 bytes while 2 arrive.
  EXPECT_EQ(b.Ask("KEY?"), "#14" + Le(0).substr(0, 2) + "\n");

  f = {};
  f.silent = true;
  b.analyzer.SetFaults(f);
  EXPECT_EQ(b.Ask("*IDN?"), "");
  EXPECT_FALSE(b.analyzer.NextOutputTime());
  b.Ask("CYCL 1;ACTN;KEY?");
  b.Ask("CONT ON");
  EXPECT_FALSE(b.analyzer.NextOutputTime());
  b.clock.Advance(5s);
  EXPECT_EQ(b.Drain(), "");
  // Ends continuous mode, so that the delayed reply tested next is the sole output.
  b.Ask("CONT OFF");

  f = {};
  f.reply_delay = 250ms;
  b.analyzer.SetFaults(f);
  b.analyzer.Write("*OPC?\n");
  // The reply is not offered until its delay is over, and NextOutputTime tells when to look again.
  EXPECT_EQ(b.analyzer.Available(b.clock.Now()), 0u);
  ASSERT_TRUE(b.analyzer.NextOutputTime());
  EXPECT_EQ(*b.analyzer.NextOutputTime() - b.clock.Now(), 250ms);
  b.clock.Advance(249ms);
  EXPECT_EQ(b.Drain(), "");
  b.clock.Advance(1ms);
  EXPECT_EQ(b.Drain(), "#111\n");
}

TEST(Faults, DropAfterRepliesCountsPerConnection) {
  Bench b;
  Faults f;
  f.drop_after_replies = 2;
  b.analyzer.SetFaults(f);
  EXPECT_EQ(b.Ask("*OPC?"), "1\n");
  b.analyzer.Write("*OPC?\n");  // the second reply, still unread when the link drops
  // Two replies use up the allowance, but the link holds until the next command arrives; that one
  // drops it, and the unread second reply goes too.
  EXPECT_FALSE(b.analyzer.Dropped());
  b.analyzer.Write("*OPC?\n");
  EXPECT_TRUE(b.analyzer.Dropped());
  EXPECT_EQ(b.Drain(), "");
  EXPECT_EQ(b.Ask("*IDN?"), "");
  b.analyzer.ResetLink();
  EXPECT_FALSE(b.analyzer.Dropped());
  // The fault is still set, so answering again shows that ResetLink starts a new count.
  EXPECT_EQ(b.Ask("*OPC?;*OPC?"), "1;1\n");
}

TEST(DeviceClear, DropsOutputStopsContinuousAndForgetsThePartialLine) {
  Bench b;
  b.Packed();
  b.Ask("CYCL 1;ACTN;KEY?");
  b.Ask("CONT ON");
  // A finished query and the start of another, so the clear has both an unread reply and half a
  // line to drop.
  b.analyzer.Write("*IDN?\n*ID");
  ASSERT_GT(b.analyzer.Available(b.clock.Now()), 0u);
  b.analyzer.DeviceClear();
  EXPECT_EQ(b.analyzer.Available(b.clock.Now()), 0u);
  EXPECT_FALSE(b.analyzer.Continuous());
  b.clock.Advance(5s);
  EXPECT_EQ(b.Drain(), "");
  // "N?" alone is no command; the format survives, the language is SCPI again.
  EXPECT_EQ(b.Ask("N?"), "");
  EXPECT_EQ(b.Ask(":SYST:ERR:ALL?"), "#223-113,\"Undefined header\"\n");
}

TEST(SerialLink, AnswersOnlyAtItsBaudRate) {
  Options o;
  o.baud = 19200;
  Bench b(o);
  b.analyzer.SetHostBaud(9600);
  EXPECT_EQ(b.Ask("*IDN?"), "");
  b.analyzer.SetHostBaud(19200);
  EXPECT_EQ(b.Ask("*OPC?"), "1\n");
  Options s = o;
  // A socket has no baud rate, so the mismatch that silenced the serial link has no effect here.
  s.link = Link::Socket;
  Bench socket(s);
  socket.analyzer.SetHostBaud(9600);
  EXPECT_EQ(socket.Ask("*OPC?"), "1\n");
}

TEST(Input, OverlongLinesAreRejectedNotExecuted) {
  Bench b;
  // The tail *IDN? is on the same line as the 100000 letters. It must be thrown away with them, as
  // the whole line up to the line feed is rejected.
  b.analyzer.Write(std::string(100000, 'A') + "*IDN?\n");
  EXPECT_EQ(b.Drain(), "");
  EXPECT_EQ(b.Ask(":SYST:ERR?"), "-363,\"Input buffer overrun\"\n");
  // The next line runs normally after the overrun, and a carriage return at its end is not taken
  // as part of the command.
  EXPECT_EQ(b.Ask("*OPC?\r"), "1\n");
}

}  // namespace
}  // namespace sim
