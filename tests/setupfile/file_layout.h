#pragma once
// Configuration files built byte by byte from the format's tables, independently of the
// program's own writer: little-endian words, each block's end remembered.

#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace setupfile_test {

class Le {
 public:
  Le& I(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    return *this;
  }
  Le& F(float v) { return I(std::bit_cast<std::int32_t>(v)); }
  Le& Raw(const std::vector<std::uint8_t>& b) {
    out.insert(out.end(), b.begin(), b.end());
    return *this;
  }
  Le& Zeros(std::size_t n) {
    out.insert(out.end(), n, 0);
    return *this;
  }
  Le& Counted(const std::string& t) {
    I(static_cast<std::int32_t>(t.size()));
    out.insert(out.end(), t.begin(), t.end());
    return *this;
  }
  /// Block `n` ends here.
  void End(int n) { ends[n] = out.size(); }

  std::vector<std::uint8_t> out;
  std::map<int, std::size_t> ends;
};

inline void PutI(std::vector<std::uint8_t>& image, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}
inline void PutF(std::vector<std::uint8_t>& image, std::size_t at, float v) {
  PutI(image, at, std::bit_cast<std::int32_t>(v));
}

/// What the sample files hold, where a test looks at it.
struct Sample {
  float version = 2.21f;
  std::size_t meas_param0_bytes = 72;
  std::size_t h100_bytes = 52;
  bool older = false;  // ".kcf": 368 bytes of the acquisition record, 12 of order 99
};

/// A whole file: every block of the tables, with values a test can recognise:
/// block b's n-th word holds 1000 * b + n unless a block's meaning asks otherwise.
inline Le SampleFile(const Sample& o) {
  Le f;
  for (int n = 0; n < 5; ++n) f.I(1000 + n);  // 1 iface
  f.End(1);
  for (int n = 0; n < 4; ++n) f.F(2000.0f + static_cast<float>(n));  // 2 zero 0..3
  f.End(2);
  for (int n = 0; n < 4; ++n) f.F(3000.0f + static_cast<float>(n));  // 3 fs 0..3
  f.End(3);
  std::vector<std::uint8_t> a(1488, 0);  // 4 as_param, offsets from the table
  PutI(a, 0, 7);                         // first integer of the options page
  PutF(a, 4, 1.239f);                    // interval
  PutI(a, 8, 24), PutI(a, 12, 12), PutI(a, 16, 2023);
  PutI(a, 32, 8), PutI(a, 36, 5), PutI(a, 40, 3);
  PutI(a, 56, 1), PutI(a, 60, 2), PutI(a, 64, 3);
  PutI(a, 68, 1);  // date_limited
  PutI(a, 76, 1);  // data_file
  const std::string name = "C:\\data\\run7.txt";
  std::copy(name.begin(), name.end(), a.begin() + 80);
  PutI(a, 352, ';');
  PutI(a, 360, 500);   // lines_per_file
  PutI(a, 364, 2);     // averaging
  PutI(a, 368, 0);     // mode
  PutI(a, 396, 4242);  // reserved
  PutI(a, 400, 1);     // cond_logging
  PutI(a, 464, 1);     // model VARO4
  PutF(a, 468, o.version);
  PutI(a, 476, 1);       // value_trigger
  PutF(a, 484, 2.5f);    // trigger_level
  a[1487] = 0x5A;        // beyond the last field
  if (o.older) a.resize(368);
  f.Raw(a);
  f.End(4);
  for (std::size_t n = 0; n < o.meas_param0_bytes / 4; ++n) {  // 5 meas_param0
    if (n == 0) f.F(0.25f);
    else f.I(5000 + static_cast<std::int32_t>(n));
  }
  f.End(5);
  for (int n = 0; n < 6; ++n) f.I(6000 + n);  // 6 meas_paramCE
  f.End(6);
  for (int n = 0; n < 3; ++n) f.I(7000 + n);  // 7 meas_paramCE_FL
  f.End(7);
  const std::size_t h100 = o.older ? 12 : o.h100_bytes;
  for (std::size_t n = 0; n < h100 / 4; ++n) f.I(8000 + static_cast<std::int32_t>(n));  // 8
  f.End(8);
  for (int k = 0; k < 4; ++k) {  // 9 ch_range 0..3
    f.I(k % 2).I(0).F(10.0f + static_cast<float>(k)).F(300.0f).F(1.0f).F(2.0f);
  }
  f.End(9);
  f.Counted("x+y\n");  // 10 formula
  f.End(10);
  f.I(0);
  f.End(11);
  f.I(14);
  f.End(12);
  f.I(8);
  f.End(13);
  f.I(4);
  f.End(14);
  f.I(2);  // 15 item count
  f.End(15);
  f.I(1).Counted("Utrms1\x1bp80c3").I(0);  // 16: a checked entry with plot 3
  f.I(0).Counted("Itrms1").I(1);
  f.End(16);
  const std::string cmd = "UTRMS1?;ITRMS1?";  // 17 command text
  f.I(static_cast<std::int32_t>(cmd.size()));
  f.out.insert(f.out.end(), cmd.begin(), cmd.end());
  f.out.push_back(0);
  f.End(17);
  f.I(18001).I(18002).F(0.5f).F(1.5f).I(18011).I(18012).F(2.5f).F(3.5f);  // 18 xtrig
  f.End(18);
  f.I(1);  // 19 sample
  f.End(19);
  f.Zeros(64);  // 20 logic
  f.End(20);
  f.Zeros(24);  // 21 extended
  f.End(21);
  f.Zeros(40);  // 22 wbuf
  f.End(22);
  f.I(1);  // 23 trans_mode
  f.End(23);
  f.I(1);  // 24 len
  f.End(24);
  for (int n = 0; n < 8; ++n) f.F(25000.0f + static_cast<float>(n));  // 25
  f.End(25);
  f.I(1).I(0);  // 26 io_flag1, io_flag2
  f.End(26);
  f.I(1).I(0).I(1).I(0);  // 27 shunt
  f.End(27);
  for (int n = 0; n < 16; ++n) f.F(28000.0f + static_cast<float>(n));  // 28
  f.End(28);
  for (int n = 1; n <= 8; ++n) f.Counted(" Prms:" + std::to_string(n));  // 29
  f.End(29);
  f.I(1).I(1);  // 30
  f.End(30);
  f.I(31001).I(31002);  // 31 href, href_b
  f.End(31);
  for (int n = 0; n < 26; ++n) f.I(32000 + n);  // 32 meas_paramTrans
  f.End(32);
  if (o.older) {
    f.I(33333);  // fdiv_2
    f.End(33);
    return f;
  }
  auto lines = [&f](const std::vector<std::string>& ls) {
    f.I(static_cast<std::int32_t>(ls.size()));
    for (const std::string& l : ls) {
      f.I(static_cast<std::int32_t>(l.size() + 1));
      f.out.insert(f.out.end(), l.begin(), l.end());
      f.out.push_back(0);
    }
  };
  lines({"VARO4", "Maker", "12345", "1.02"});  // 33
  f.End(33);
  lines({"No clamp", "Clamp 100 A", "No clamp", "No clamp"});  // 34
  f.End(34);
  f.I(3).I(1).I(0).I(1);  // 35
  f.End(35);
  for (int k = 0; k < 8; ++k) {  // 36 condV8
    f.I(36000 + k).I(1).F(0.5f).F(1.5f).F(2.5f).I(1).I(0);
  }
  f.End(36);
  return f;
}

}  // namespace setupfile_test
