#include "measure/reply.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>

#include "config/catalogue.h"
#include "config/signal_list.h"
#include "driver/date_time.h"
#include "measure/notebook.h"
#include "measure/run.h"
#include "measure/status_words.h"
#include "resources/quenda_uir.h"
#include "scope/capture.h"
#include "scope/retrieval.h"
#include "scope/samples_file.h"
#include "shell/ui/control_values.h"
#include "state/byte_image.h"
#include "visa/visa.h"

namespace measure {
namespace {

float RealOf(std::uint32_t w) {
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

/// How long a reading may take before the run gives up on it: the polled reader's own
/// time-out, plus two measuring cycles so that slow cycles are not cut short.
base::Clock::Duration ReplyLimit(float set_cycle) {
  const double cycle = std::max(0.0, static_cast<double>(set_cycle));
  return std::chrono::milliseconds(10000) +
         std::chrono::microseconds(static_cast<long long>(2e6 * cycle));
}

/// Blocks until the session has a byte to read or `deadline` has come (`now` is the
/// time already read), and leaves that
/// byte unread; false when the wait failed (nothing came, or the link did). The wait
/// is the session's read, whose time-out is set to what is left of the deadline: the
/// read's own time-out (which the polled reader set) would outlast it.
/// A format of white space skips white space only, then hands the first other byte back
/// to the session's read-ahead: nothing of a packed reply, which starts with "#", is
/// taken. Waiting in the session's read costs no processor time between replies, and on
/// a fake clock no real time at all.
bool WaitForByte(ViSession vi, base::Clock::TimePoint now, base::Clock::TimePoint deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
  if (left <= 0) return false;
  viSetAttribute(vi, VI_ATTR_TMO_VALUE, static_cast<ViAttrState>(left));
  return viScanf(vi, " ") >= VI_SUCCESS;
}

// A fresh look at the link after the reader's message check failed: what the link
// itself says now (a closed connection, an I/O error), VI_SUCCESS when it answers.
ViStatus LinkNow(ViSession vi) {
  ViUInt16 intf = 0;
  if (const ViStatus st = viGetAttribute(vi, VI_ATTR_INTF_TYPE, &intf); st < VI_SUCCESS) return st;
  if (intf == VI_INTF_GPIB) {
    ViUInt16 stb = 0;
    return viReadSTB(vi, &stb);
  }
  ViUInt32 waiting = 0;
  return viGetAttribute(vi, VI_ATTR_ASRL_AVAIL_NUM, &waiting);
}

std::string HexStatus(int status) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(status));
  return text;
}

namespace mp = res::main_panel;

/// What a hand-over gives when the run was stopped before its task could be done.
constexpr int kRunStopped = INT_MIN;
/// How often a worker waiting for the UI thread looks whether the run was stopped: the
/// stop waits for the worker without running anything posted.
constexpr std::chrono::milliseconds kStopPoll{20};

/// Runs `task` on the UI thread and gives its result, the session handed over to it
/// meanwhile. From the worker the task is posted and waited for; the worker itself
/// waits for no operator, and when the run is stopped first it takes nothing back:
/// it gives kRunStopped, and a task not yet begun never runs.
int OnUiThread(ui::Ui& ui, const state::State& s, bool from_worker, std::function<int()> task) {
  if (!from_worker) return task();
  struct HandOver {
    std::mutex m;
    std::condition_variable done_cv;
    bool abandoned = false, done = false;
    int rc = 0;
  };
  auto h = std::make_shared<HandOver>();
  ui.Post([h, &s, task = std::move(task)] {
    {
      std::lock_guard lock(h->m);
      if (h->abandoned) return;
    }
    const int rc = s.VAROX_open.load() == 1 ? task() : kRunStopped;
    std::lock_guard lock(h->m);
    h->rc = rc;
    h->done = true;
    h->done_cv.notify_all();
  });
  std::unique_lock lock(h->m);
  while (!h->done) {
    if (s.VAROX_open.load() != 1) {
      h->abandoned = true;
      return kRunStopped;
    }
    h->done_cv.wait_for(lock, kStopPoll);
  }
  return h->rc;
}

/// A line of the value trigger's record: into the data table and the notebook.
void NoteLine(ui::Ui& ui, const state::State& s, const std::string& line) {
  ui.AppendLine(s.panels.panelHandle, mp::kDataTable, line);
  ui.AppendLine(s.panels.panelNote, res::note::kText, line);
}

/// TriggeredCapture when the retrieval refused the operator's choice.
constexpr int kNothingRetrieved = 1;

/// The UI thread's part of a value-triggered capture, the analyzer frozen and its
/// continuous measurement off: the record of it in the table and notebook, the capture
/// and the retrieval of the operator's choice. 0, kNothingRetrieved, or the capture's
/// negative result.
int TriggeredCapture(ui::Ui& ui, state::State& s, const std::string& received,
                     const std::string& samples_file) {
  const int main = s.panels.panelHandle;
  const std::string field = ui::GetS(ui, main, mp::kFileName);
  ui.SetWaitCursor(true);
  NoteLine(ui, s, received);
  if (!samples_file.empty()) {
    ui.SetValue(main, mp::kFileName, samples_file);
    NoteLine(ui, s, "File:" + samples_file);
  }
  EditNoteBook(ui, s, 0, 1, s.note_open);
  const state::Panels& p = s.panels;
  if (const int rc = scope::ActivateSampling(ui, s, s.config.rchan_num, s.config.chan_num); rc < 0) {
    ui.SetWaitCursor(false);
    ui.SetValue(main, mp::kFileName, field);
    ui.SetMenuAttr(p.menuHandle, res::menu::kStart, ui::MenuAttr::Dimmed, 0);
    return rc;
  }
  scope::SetFromTill(ui, s);
  const int rc = ui.CallCtrlCallback(p.panelDAvail, res::davail::kRetrieve, ui::Event::Commit, 0, 0);
  ui.SetValue(main, mp::kFileName, field);
  ui.SetWaitCursor(false);
  // A choice the retrieval refused (the operator has been told) costs this capture,
  // not the run.
  if (rc < 0) return kNothingRetrieved;
  SetStatusSamples(ui, s, 0);
  return 0;
}

}  // namespace

bool TriggerFires(const state::AsParam& a, double first_value) {
  return a.trigger_above != 0 ? first_value > a.trigger_level : first_value < a.trigger_level;
}

void ProcessData(const double* fresh, double* values, int numbytes, int averaging, int count) {
  const int n = numbytes + 4;
  if (count == 0) {
    std::copy(fresh, fresh + n, values);
    return;
  }
  const double c = count;
  for (int i = 4; i < n; ++i) {
    const double o = values[i], v = fresh[i];
    switch (averaging) {
      case 0: values[i] = v; break;
      case 1: values[i] = (c * o + v) / (c + 1); break;
      case 2: values[i] = std::sqrt((o * o * c + v * v) / (c + 1)); break;
      case 3: values[i] = std::min(o, v); break;
      case 4: values[i] = std::max(o, v); break;
      default: return;
    }
  }
}

int CheckRunning(const state::AsParam& a, int which, double value) {
  const std::int32_t* masks = which == 0 ? a.start_input : a.stop_input;
  const std::int32_t* ops = which == 0 ? a.start_op : a.stop_op;
  const int v = static_cast<int>(static_cast<long long>(value)) & 15;
  int present = 0;
  while (present < 4 && masks[present] != 0) ++present;
  if (present == 0) return 0;
  auto term = [&](int k) { return (v & masks[k]) != 0; };
  if (term(0)) {
    bool result = true;
    for (int k = 1; k < present; ++k)
      result = ops[k - 1] == 0 ? (result && term(k)) : (result || term(k));
    return result ? 1 : 0;
  }
  for (int k = 1; k < present; ++k)
    if (term(k)) return ops[k - 1] != 0 ? 1 : 0;
  return 0;
}

bool GateReading(const state::AsParam& a, int* running, double value) {
  switch (*running) {
    case 0:
    case 2:
      if (CheckRunning(a, 0, value)) *running = 1;
      break;
    case 1:
      if (a.cond_hold == 1) {
        if (!CheckRunning(a, 0, value)) *running = 0;
      } else if (CheckRunning(a, 1, value)) {
        *running = 2;
      }
      break;
    default: break;
  }
  return *running == 1;
}

ReplyReader::ReplyReader(ui::Ui& ui, state::State& s, const state::AsParam& settings, bool from_worker)
    : ui_(ui), s_(s), popups_(ui, from_worker), a_(settings), hwelle_(s.hwelle),
      cycle_(s.config.meas_param0.cycle), from_worker_(from_worker) {
  words_ = s.numbytes + 4;
  raw_.resize(static_cast<std::size_t>(words_) * 4);
  fresh_.resize(words_);
  offset_.resize(s.number0);
  int at = 0;
  for (int i = 0; i < s.number0; ++i) {
    offset_[i] = at;
    at += i < static_cast<int>(s.item_num.size()) ? s.item_num[i] : 1;
  }
  views_.resize(s.number0);
  plot_row_.resize(s.number0);
  tap_row_.resize(s.number0);
  table_line_.reserve(TableLineRoom());
  log_line_.reserve(TableLineRoom());
}

int ReplyReader::Read(int* byte_count, base::Clock::TimePoint* arrived) {
  base::Clock& clock = ui_.clock();
  // The clock is read once per reading that finds its reply there: at its arrival. The
  // limit starts when the first look finds nothing, a look's time later.
  base::Clock::TimePoint deadline{};
  bool waiting = false;
  const ViInt32 capacity = static_cast<ViInt32>(raw_.size());
  for (;;) {
    ViInt32 got = 0;
    const ViStatus rc = s_.varox->VAROX_CreadInstrDataBinary(s_.id, capacity, raw_.data(), &got);
    if (rc != -999) {
      *byte_count = got;
      if (rc < 0) return rc;
      *arrived = clock.Now();
      gathering_.Arrived(*arrived);
      // A reply without all its words would shift every later value.
      return got == capacity ? 0 : -5;
    }
    const base::Clock::TimePoint now = clock.Now();
    if (!waiting) {
      deadline = now + ReplyLimit(cycle_);
      waiting = true;
    } else if (now >= deadline) {
      return VI_ERROR_TMO;
    }
    if (gathering_.TakePause()) {
      clock.SleepFor(ReplyGathering::kPause);
      continue;
    }
    // A session that fails at once (a lost connection) must not spin until the limit.
    if (!WaitForByte(s_.id, now, deadline)) clock.SleepFor(std::chrono::milliseconds(1));
  }
}

int ReplyReader::ReadAndPlaceData(double* values, RunRecord* record, LogFile* file) {
  // A run's first cycle is timed from before its read; PlaceReading starts the rest.
  if (record->cycle == 0.0f) {
    previous_ = ui_.clock().Now();
    previous_set_ = true;
  }
  lines_logged_ = 0;
  int byte_count = 0;
  base::Clock::TimePoint arrived{};
  const int rc = s_.varox ? Read(&byte_count, &arrived) : VI_ERROR_INV_OBJECT;
  if (rc < 0) {
    last_error_ = rc;
    const double waited = std::chrono::duration<double>(ReplyLimit(cycle_)).count();
    const ViStatus link = s_.varox ? LinkNow(s_.id) : rc;
    popups_.Message("Error", rc == -998 ? std::string("MAV false but the data are here")
                                         : "No return data\nError " + HexStatus(rc) + "\n" +
                                               ReplyCause(rc, waited, link));
    return -1;
  }
  return Place(raw_.data(), byte_count, values, record, file, arrived);
}

int ReplyReader::PlaceReading(const std::uint8_t* bytes, int byte_count, double* values,
                              RunRecord* record, LogFile* file) {
  return Place(bytes, byte_count, values, record, file, ui_.clock().Now());
}

int ReplyReader::Place(const std::uint8_t* bytes, int byte_count, double* values, RunRecord* record,
                       LogFile* file, base::Clock::TimePoint now) {
  if (byte_count < words_ * 4) return -1;
  if (record->cycle == 0.0f) {
    accumulated_ = 0.0;
    combined_ = 0;
    shown_ = 0;
    captures_ = 0;
    // The order-99 cycle is timed between readings: keep the reference ReadAndPlaceData
    // took before its read, or the first cycle would be measured as zero.
    if (!previous_set_) previous_ = now;
  }
  previous_set_ = false;
  const state::AsParam& a = a_;
  const bool flicker = a.mode == config::kModeFlicker;
  if (flicker) {
    const int status = static_cast<std::int32_t>(state::LittleWord(bytes + 4 * (words_ - 1)));
    if (status != kFlickerNew) return status;
  }
  // Words as reals; integer results keep their integer value.
  for (int w = 0; w < words_; ++w) fresh_[w] = RealOf(state::LittleWord(bytes + 4 * w));
  for (int i = 0; i < s_.number0; ++i) {
    if (i >= static_cast<int>(s_.long_flag.size()) || s_.long_flag[i] != 1) continue;
    const int count = i < static_cast<int>(s_.item_num.size()) ? s_.item_num[i] : 1;
    for (int k = 0; k < count; ++k) {
      const int w = 4 + offset_[i] + k;
      fresh_[w] = static_cast<std::int32_t>(state::LittleWord(bytes + 4 * w));
    }
  }
  // The trigger looks at the first value as it would be logged, an integer result as
  // its number rather than its bits read as a real.
  if (a.value_trigger == 1 && s_.number0 > 0 && TriggerFires(a, fresh_[4])) {
    // The run counts the firing reading's cycle towards its duration.
    record->cycle = RealOf(state::LittleWord(bytes + 8));
    return ValueTriggered(state::LittleWord(bytes), state::LittleWord(bytes + 4));
  }
  if (a.cond_logging == 1 && s_.number0 > 0 && !GateReading(a, &s_.running, fresh_[4]))
    return kGatedOut;

  record->date = state::LittleWord(bytes);
  record->time = state::LittleWord(bytes + 4);
  record->cycle = RealOf(state::LittleWord(bytes + 8));
  record->key = static_cast<std::int32_t>(state::LittleWord(bytes + 12));

  ProcessData(fresh_.data(), values, s_.numbytes, a.averaging, combined_);
  if (a.mode == config::kModeH100)
    record->cycle = static_cast<float>(std::chrono::duration<double>(now - previous_).count());
  accumulated_ += record->cycle;
  previous_ = now;
  ++combined_;
  if (a.step_on == 0 && a.interval - 0.5 * record->cycle > accumulated_) return kRowNotDue;
  accumulated_ = 0.0;
  combined_ = 0;
  LogRows(values, *record, file);
  return flicker ? kFlickerNew : 0;
}

int ReplyReader::ValueTriggered(std::uint32_t date, std::uint32_t time) {
  driver::ortellVAROX& d = *s_.varox;
  if (d.VAROX_writeInstrData(s_.id, "FRZ ON;CONT OFF\n") < 0) {
    popups_.Message("Error", "Unable to set CONT OFF ");
    return -1;
  }
  // The readings measured before the stop took effect are not wanted.
  d.VAROX_setTimeout(s_.id, 3000);
  d.VAROX_flushInstrData(s_.id);
  const std::string received = scope::CaptureText(date, time, s_.extended.scope_rate);
  const std::string samples_file =
      a_.data_file == 1 ? scope::SamplesFileName(LogBase(a_.file_name), captures_, true)
                        : std::string();
  ui::Ui& ui = ui_;
  state::State& s = s_;
  const int rc = OnUiThread(ui_, s_, from_worker_, [&ui, &s, received, samples_file] {
    return TriggeredCapture(ui, s, received, samples_file);
  });
  // A stopped run's session is the stop's: nothing more is sent.
  if (rc == kRunStopped) return kCaptured;
  if (rc < 0) return rc;
  if (rc == 0) ++captures_;
  if (d.VAROX_writeInstrData(s_.id, "CONT ON\n") < 0) {
    popups_.Message("Error", "Unable to set CONT ON ");
    return -1;
  }
  return kCaptured;
}

void ReplyReader::LogRows(const double* values, const RunRecord& record, LogFile* file) {
  const state::AsParam& a = a_;
  char date_text[driver::kDateTextSize], time_text[driver::kTimeTextSize];
  driver::LongVARO2Date(date_text, record.date);
  driver::LongVARO2Time(time_text, record.time);
  // The texts have fixed widths.
  const std::string_view date(date_text, driver::kDateTextSize - 1);
  const std::string_view time(time_text, driver::kTimeTextSize - 1);
  s_.last_row.With([&](state::DateTimeText& t) {
    // Rows of one second share their texts: most rows change nothing.
    if (t.date_fin != date) t.date_fin = date;
    if (t.time_fin != time) t.time_fin = time;
  });
  const int main = s_.panels.panelHandle;
  const int rows = a.mode == config::kModeFlicker && hwelle_ == 1 ? 32 : 1;
  const bool saving = a.data_file == 1 && file != nullptr;
  for (int j = 0; j < rows; ++j) {
    // The values are formatted straight into their columns: the line is first all
    // spaces, with room for the longest text of every value.
    table_line_.assign(TableLineRoom(), ' ');
    char* const line = table_line_.data();
    std::memcpy(line, date.data(), date.size());
    std::memcpy(line + kColumnWidth, time.data(), time.size());
    std::size_t at = 2 * kColumnWidth;
    for (int i = 0; i < s_.number0; ++i) {
      const bool array = i < static_cast<int>(s_.item_num.size()) && s_.item_num[i] == 32;
      const double v = values[4 + offset_[i] + (array ? j : 0)];
      plot_row_[i] = static_cast<float>(v);
      tap_row_[i] = v;
      const int length = FormatValue(v, line + at);
      views_[i] = std::string_view(line + at, static_cast<std::size_t>(length));
      at += std::max(length, kColumnWidth);
    }
    table_line_.resize(at);
    const bool trim = shown_ > kPlotRows - 1;
    s_.graph_buf.With([&](std::deque<std::vector<double>>& buf) {
      // The oldest row leaves as the new one comes; its storage carries the new row.
      // Step runs never trim the table, but the plot buffer stays bounded all the same.
      std::vector<double> row;
      if (trim || buf.size() >= static_cast<std::size_t>(kPlotRows)) {
        if (!buf.empty()) {
          row = std::move(buf.front());
          buf.pop_front();
        }
      }
      row.assign(plot_row_.begin(), plot_row_.end());
      buf.push_back(std::move(row));
    });
    const std::int64_t wall = ui_.clock().WallNow().time_since_epoch().count();
    s_.row_listeners.With([&](const auto& listeners) {
      for (const auto& l : listeners) l->Row(wall, date, time, tap_row_.data(), s_.number0);
    });
    if (saving) {
      DataLine(a, date, time, views_.data(), s_.number0, &log_line_);
      file->Write(log_line_);
      ++lines_logged_;
      ReportLogFailure(popups_, s_, *file);
    }
    namespace mp = res::main_panel;
    // Once the table is full, each row scrolls in as the oldest scrolls out, and the
    // oldest row's storage carries the next one. A table with no row to scroll out
    // just takes the row.
    if (trim && ui_.RollLine(main, mp::kDataTable, 1, &table_line_) == ui::kOk) continue;
    int lines = 0;
    ui_.LineCount(main, mp::kDataTable, &lines);
    if (lines < kTableMaxLines) {
      // The row moves into the table; the next one gets storage of its own.
      ui_.AppendLine(main, mp::kDataTable, std::move(table_line_));
      table_line_.clear();
      table_line_.reserve(TableLineRoom());
    } else if (lines == kTableMaxLines) {
      ui_.AppendLine(main, mp::kDataTable,
                     "Maximum number of " + std::to_string(kTableMaxLines) + " lines reached!");
    }
    if (!trim) ++shown_;
  }
}

}  // namespace measure
