// The log file's own writer: order and completeness across file switches, the bound on
// queued rows, and failures reported once.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "measure/log_file.h"
#include "shell/ui/headless.h"
#include "tests/measure_run/run_fixture.h"

// Named, since the folder's tests build as one unit.
namespace log_file_test {

namespace fs = std::filesystem;
using measure::LogFile;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Lines of changing length, so that a torn or reordered row shows.
std::string Row(int i) { return "row " + std::to_string(i) + std::string(i % 37, '.') + "\n"; }

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(work.path().empty()); }
  fs::path Path(const char* name) const { return work.path() / name; }
  run_test::WorkDir work{"quenda_log_file"};
};

TEST_F(LogFileTest, RowsStayInOrderAndCompleteAcrossFileSwitches) {
  enum class Kind { kCreate, kAppend, kAfterHeader };
  struct Step {
    Kind kind;
    const char* name;
    const char* before;  // the file's content before it is opened
    const char* header;  // OpenAfterHeader's first line
    int rows;
  } steps[] = {
      {Kind::kCreate, "a.txt", nullptr, "", 30000},
      {Kind::kAppend, "b.txt", "earlier\n", "", 30000},
      {Kind::kAfterHeader, "c.txt", "Date  Time  U1\n1 2 3\n", "Date  Time  U1\n", 30000},
      {Kind::kCreate, "a.txt", nullptr, "", 10000},  // truncates the first file
  };
  LogFile file;
  std::string expected, previous;
  int row = 0;
  for (const Step& step : steps) {
    const fs::path path = Path(step.name);
    if (step.before != nullptr) Put(path, step.before);
    std::string header;
    bool opened = false;
    switch (step.kind) {
      case Kind::kCreate: opened = file.Create(path); break;
      case Kind::kAppend: opened = file.Append(path); break;
      case Kind::kAfterHeader: opened = file.OpenAfterHeader(path, &header); break;
    }
    ASSERT_TRUE(opened) << step.name;
    EXPECT_EQ(header, step.header);
    // Opening the next file has written out the one before.
    if (!previous.empty()) {
      EXPECT_EQ(Slurp(previous), expected) << previous;
    }
    expected = step.kind == Kind::kCreate ? "" : step.before;
    for (int i = 0; i < step.rows; ++i, ++row) {
      ASSERT_TRUE(file.Write(Row(row)));
      expected += Row(row);
    }
    previous = path;
  }
  file.Close();
  EXPECT_EQ(Slurp(previous), expected);
  EXPECT_EQ(row, 100000);
  EXPECT_FALSE(file.TakeFailure());
}

TEST_F(LogFileTest, OpenAfterHeaderReadsTheFirstLineAndWritesAtTheEnd) {
  const std::string long_line = std::string(2000, 'h') + "\n";
  struct Case {
    std::string content, header;
  } cases[] = {
      {"", ""},
      {"Date\n", "Date\n"},
      {"Date\nrow 1\nrow 2\n", "Date\n"},
      {"no line feed", "no line feed"},
      {long_line + "row 1\n", long_line},  // longer than one read
  };
  for (const Case& c : cases) {
    const fs::path path = Path("h.txt");
    Put(path, c.content);
    LogFile file;
    std::string header = "stale";
    ASSERT_TRUE(file.OpenAfterHeader(path, &header));
    EXPECT_EQ(header, c.header);
    EXPECT_TRUE(file.Write("new\n"));
    file.Close();
    EXPECT_EQ(Slurp(path), c.content + "new\n");
  }
}

// A file the writer has put its rows into: inotify tells, so the test waits on the event
// itself (at most 10 s), not on a guess of how long the batch delay is.
bool AwaitWriteTo(int watch_fd) {
  pollfd p{watch_fd, POLLIN, 0};
  if (::poll(&p, 1, 10000) != 1) return false;
  char events[4096];
  return ::read(watch_fd, events, sizeof events) > 0;
}

TEST_F(LogFileTest, RowsReachTheFileWhileItStaysOpenAndTheWriterWakesForEachBatch) {
  LogFile file;
  ASSERT_TRUE(file.Create(Path("open.txt")));
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, Path("open.txt").c_str(), IN_MODIFY), 0);
  std::string expected;
  for (int batch = 0; batch < 3; ++batch) {
    SCOPED_TRACE(batch);
    ASSERT_TRUE(file.Write(Row(batch)));
    expected += Row(batch);
    ASSERT_TRUE(AwaitWriteTo(watch));
    // The writer may still be on its way to the disk with the last bytes.
    while (Slurp(Path("open.txt")).size() < expected.size()) ASSERT_TRUE(AwaitWriteTo(watch));
    EXPECT_EQ(Slurp(Path("open.txt")), expected);
  }
  ::close(watch);
}

TEST_F(LogFileTest, TheDestructorWritesOutWhatIsQueued) {
  std::string expected;
  {
    LogFile file;
    ASSERT_TRUE(file.Create(Path("d.txt")));
    for (int i = 0; i < 5000; ++i) {
      ASSERT_TRUE(file.Write(Row(i)));
      expected += Row(i);
    }
  }
  EXPECT_EQ(Slurp(Path("d.txt")), expected);
}

// The writer is held up by a pipe that the test drains slowly: however fast the rows
// come, the bytes queued but not yet read stay within two batches and the pipe.
TEST_F(LogFileTest, ABurstWaitsForTheWriterInsteadOfQueueingWithoutBound) {
  const fs::path path = Path("slow");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const int in = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(in, 0);
  LogFile file;
  ASSERT_TRUE(file.Create(path));
  ASSERT_EQ(::fcntl(in, F_SETFL, 0), 0);
  const std::size_t pipe_size = static_cast<std::size_t>(::fcntl(in, F_GETPIPE_SZ));
  constexpr std::size_t kLine = 64 * 1024, kLines = 128, kChunk = 512;

  std::atomic<std::size_t> read_bytes{0};
  std::size_t worst = 0;
  std::thread rows([&] {
    std::size_t queued = 0;
    for (std::size_t i = 0; i < kLines; ++i) {
      std::string line(kLine - 1, static_cast<char>('a' + i % 26));
      line += '\n';
      if (!file.Write(line)) break;
      queued += line.size();
      worst = std::max(worst, queued - read_bytes.load());
    }
    file.Close();  // the reader sees the end of the data
  });
  std::string got;
  char chunk[kChunk];
  for (ssize_t n; (n = ::read(in, chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ADD_FAILURE() << "read: " << std::strerror(errno);
      break;
    }
    got.append(chunk, static_cast<std::size_t>(n));
    read_bytes += static_cast<std::size_t>(n);
  }
  ::close(in);
  rows.join();

  ASSERT_EQ(got.size(), kLine * kLines);
  for (std::size_t i = 0; i < kLines; ++i)
    ASSERT_EQ(got.find_first_not_of(static_cast<char>('a' + i % 26), i * kLine), (i + 1) * kLine - 1)
        << "line " << i;
  EXPECT_LE(worst, 2 * (LogFile::kPendingLimit + kLine) + pipe_size + kChunk);
  EXPECT_FALSE(file.TakeFailure());
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedIsReportedOnce) {
  const std::string missing = Path("missing/run.txt");
  struct Case {
    const char* name;
    bool (*open)(LogFile&, const std::string&);
  } cases[] = {
      {"create", [](LogFile& f, const std::string& p) { return f.Create(p); }},
      {"append", [](LogFile& f, const std::string& p) { return f.Append(p); }},
      {"after header",
       [](LogFile& f, const std::string& p) {
         std::string header;
         return f.OpenAfterHeader(p, &header);
       }},
  };
  for (const Case& c : cases) {
    LogFile file;
    ASSERT_TRUE(file.Create(Path("ok.txt")));
    EXPECT_FALSE(c.open(file, missing)) << c.name;
    EXPECT_FALSE(file.is_open()) << c.name;
    EXPECT_EQ(file.path(), missing) << c.name;
    EXPECT_FALSE(file.Write("row\n")) << c.name;
    EXPECT_TRUE(file.TakeFailure()) << c.name;
    EXPECT_FALSE(file.TakeFailure()) << c.name;
    // The next file starts with a clean slate.
    ASSERT_TRUE(file.Append(Path("ok.txt"))) << c.name;
    EXPECT_TRUE(file.Write("row\n")) << c.name;
    file.Close();
    EXPECT_FALSE(file.TakeFailure()) << c.name;
  }
}

TEST_F(LogFileTest, AWriteOnAClosedFileFails) {
  LogFile never_opened;
  EXPECT_FALSE(never_opened.Write("row\n"));
  EXPECT_TRUE(never_opened.TakeFailure());

  LogFile closed;
  ASSERT_TRUE(closed.Create(Path("closed.txt")));
  ASSERT_TRUE(closed.Write("row\n"));
  closed.Close();
  EXPECT_FALSE(closed.TakeFailure());
  EXPECT_FALSE(closed.Write("late\n"));
  EXPECT_TRUE(closed.TakeFailure());
  EXPECT_FALSE(closed.TakeFailure());
  EXPECT_EQ(Slurp(Path("closed.txt")), "row\n");
}

TEST_F(LogFileTest, AFullDiskIsReportedOnceAndLaterRowsAreRefused) {
  LogFile file;
  ASSERT_TRUE(file.Create("/dev/full"));
  const std::string line(1000, 'x');
  // The writer's failure stops the rows within the queue's bound.
  std::size_t accepted = 0;
  while (file.Write(line)) ++accepted;
  EXPECT_LE(accepted * line.size(), 2 * LogFile::kPendingLimit + 2 * line.size());
  EXPECT_TRUE(file.TakeFailure());
  file.Close();
  EXPECT_FALSE(file.TakeFailure());
}

// As a run reports after every row and after the closing drain: one popup, whenever
// the writer finds the failure.
TEST_F(LogFileTest, TheOperatorIsToldOnceOfAFailureFoundAtTheLastRowOrOnClosing) {
  ui::Headless headless;
  const auto state = std::make_unique<state::State>();
  headless.op.ExpectMessage(measure::kLogWriteTitle, std::string(measure::kLogWriteText) + "/dev/full");
  LogFile file;
  ASSERT_TRUE(file.Create("/dev/full"));
  file.Write("last row\n");
  measure::ReportLogFailure(headless.ui, *state, file);
  file.Close();
  measure::ReportLogFailure(headless.ui, *state, file);
  measure::ReportLogFailure(headless.ui, *state, file);
  EXPECT_EQ(headless.op.Report(), "");
  EXPECT_EQ(headless.op.Seen().size(), 1u);
}

// A file size limit stands in for a disk that fills up in the middle of a batch.
TEST_F(LogFileTest, AFileThatFillsUpKeepsOnlyCompleteRows) {
  const std::string line = std::string(99, 'r') + "\n";
  {
    LogFile file;
    ASSERT_TRUE(file.Create(Path("full.txt")));
    const run_test::FileSizeLimit limit(1050);
    ASSERT_TRUE(limit.ok);
    for (int i = 0; i < 20; ++i) file.Write(line);
    file.Close();
    EXPECT_TRUE(file.TakeFailure());
  }
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += line;
  EXPECT_EQ(Slurp(Path("full.txt")), ten);
}

}  // namespace log_file_test
