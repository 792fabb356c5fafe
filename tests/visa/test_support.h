#pragma once
// Shared pieces of the visa tests: a clean library state per test, a resource manager,
// and a pseudo-terminal pair standing in for a serial cable.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/clock.h"
#include "visa/visa.h"
#include "visa/visa_config.h"

namespace visa_test {

/// Every test starts and ends with no sessions, no aliases and no system serial ports.
class VisaTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Installs alias lines and opens a resource manager.
  void Aliases(const std::string& text);
  /// viOpen through the test's manager; fails the test on error.
  ViSession Open(const std::string& resource);
  /// viOpen that is to fail: its status; fails the test when it succeeds or leaves a
  /// session handle behind. viStatusDesc of the status gives the reason.
  ViStatus OpenFails(const std::string& resource);

  ViSession rm_ = 0;
  std::string empty_dev_dir_;
};

/// The simulated analyzers in process on a fake clock: a VARO4 as ASRL5::INSTR and a
/// VARO8 as GPIB0::7::INSTR.
class SimSessionTest : public VisaTest {
 protected:
  void SetUp() override;
  /// A session on ASRL5::INSTR at the analyzer's 115200 baud, reading text lines.
  ViSession OpenSerial();
  base::FakeClock clock_;
};

/// A pseudo-terminal: the master is the "instrument" end, slave_path the serial device.
struct Pty {
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  void Send(const std::string& bytes) const;
  /// What arrived at the master within `ms` milliseconds of real time.
  std::string Receive(int ms = 50) const;

  int master = -1;
  std::string slave_path;
  /// The slave opened before any session: a session holds its port exclusively, so
  /// the test looks at the line through a descriptor it already had.
  int observer = -1;
};

std::string Desc(ViStatus status);

/// A socket listening on a free loopback port; the port goes to `*port`.
int ListenOnLoopback(std::uint16_t* port);

/// Every name viFindRsrc and viFindNext give for `expr`, in order; fails the test when
/// the search fails or its count differs from the names given.
std::vector<std::string> FindResources(ViSession rm, const std::string& expr);

/// Opens a find list for `expr` under the manager `rm`, closes `rm` and expects the
/// session `vi` and the list to be gone with it.
void ExpectClosingTheManagerTakesAlong(ViSession rm, ViSession vi, const std::string& expr);

/// viRead of up to `count` bytes as a string.
std::string ReadString(ViSession vi, ViUInt32 count, ViStatus* status);
/// viWrite of all of `bytes`; fails the test unless all went out.
void WriteString(ViSession vi, const std::string& bytes);

/// A serial session on ASRL<port>::INSTR aliased to a fresh pseudo-terminal, with a
/// 30 ms time-out.
class PtySessionTest : public VisaTest {
 protected:
  void SetUp() override;
  Pty pty_;
  ViSession vi_ = 0;
};

}  // namespace visa_test
