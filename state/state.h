#pragma once
// Everything one program run shares: records, flags, counters, per-session tables and
// panel handles. One object per run (and per test); nothing here is process-wide.
//
// Threads: the UI thread owns all of it, except what the acquisition worker touches
// while it runs: the run flags and the session handle (atomic), `graph_buf` and the
// last row's date and time (guarded). The session itself and the worker's log file are
// the worker's alone meanwhile: the UI thread talks to the analyzer again only once it
// has joined the worker.

#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver/ortellVAROX.h"
#include "state/as_param.h"
#include "state/row_listener.h"
#include "state/config_state.h"
#include "state/scope_records.h"
#include "state/search_entry.h"
#include "state/session_records.h"

namespace state {

/// A value both threads use; every access holds the lock for the call's length.
template <class T>
class Guarded {
 public:
  template <class F>
  decltype(auto) With(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::forward<F>(f)(value_);
  }
  template <class F>
  decltype(auto) With(F&& f) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::forward<F>(f)(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

/// Handles of the 26 panels, of the main menu bar and of the toolbar (0 = none).
struct Panels {
  int panelHandle = 0;
  int panelPar2 = 0;
  int panelStart = 0, panelRanges = 0, panelMeas = 0, panelIO = 0, panelCustom = 0, panelParam = 0,
      panelStartStop = 0;
  int panelMeasN = 0, panelMeasH = 0, panelMeasF = 0, panelMeasH100 = 0, panelMeasT = 0,
      panelTransV8 = 0;
  int panelGraph = 0, panelNote = 0, panelHandleERR = 0;
  int panelScope = 0, panelDAvail = 0, panelView = 0, panelWait = 0;
  int panelXTrig = 0, panelTransParam = 0;
  int panelContinue = 0, panelStatus = 0;
  int menuHandle = 0;
  int gToolbar = 0;
};

struct DateTimeText {
  std::string date_fin, time_fin;
};

struct State {
  Panels panels;

  // Records.
  AsParam as_param;
  Iface iface;
  VaroxIdentity VAROX;
  /// Parameter records of the modes, catalogue, signal list, channel table.
  ConfigState config;
  /// Scope parameters; the base rate comes from the analyzer found.
  Extended extended;
  Wbuf wbuf;
  Freqs freqs{};
  /// A configuration file's reserved block: nothing here reads it, a save writes back
  /// the bytes the last load put there.
  std::array<std::uint8_t, kLogicSize> logic{};
  /// The last capture's windows and the last retrieval (scope/).
  Retrieval retrieval;
  /// "Waveforms received. ..." of the last capture; the samples file's first line.
  std::string capture_text;
  /// Captures of the run's timer since the session opened (samples file numbers).
  int capture_counter = 0;
  /// The group whose extended-trigger record the dialog edits (0 A, 1 B).
  int group = 0;

  // The analyzer: the driver object (made by config::Analyzer) and the session `id` it
  // opened (0 = none). Both threads read `id`; only the UI thread changes it.
  std::unique_ptr<driver::ortellVAROX> varox;
  std::atomic<ViSession> id{0};

  // Run flags. The worker polls the first two once per reply.
  std::atomic<int> VAROX_open{0};
  std::atomic<int> VAROX_start{0};
  /// A log file of this session could not be written and the operator was told; later
  /// failures of the same session are not told again. Set by either thread.
  std::atomic<bool> log_failure_told{false};
  int trans_mode = 0;  // 0 continuous, 1 step
  int sample = 0;
  int hwelle = 0;
  int running = 0;
  int note_open = 0;
  int waiting = 0;
  int debug = 0;  // diagnostic output window shown

  // Counters and handles.
  int global_counter = 0;
  int functionID = 0;  // the acquisition worker's thread-pool id; 0 = none
  /// The command sequence buffer; present from InitParameters until the main panel closes.
  std::optional<std::string> sequence;

  /// Callback names of the resource this version answers only with a notice.
  std::set<std::string> unavailable;

  // Per-session tables, built at session start and released at session close.
  int number0 = 0;
  int numbytes = 0;
  std::vector<int> item_num;
  std::vector<int> long_flag;
  std::vector<int> plot_num;
  std::vector<int> number;
  Guarded<std::deque<std::vector<double>>> graph_buf;
  std::string buf_l;
  std::string listbuf;
  Guarded<DateTimeText> last_row;
  /// Who gets each logged row besides the table, the plots and the log file.
  Guarded<std::vector<std::shared_ptr<RowListener>>> row_listeners;

  // The direct measurement run (measure/session_*.cpp, run.cpp).
  /// Log-file numbers given out per base name in this program run: no log file written
  /// earlier in the run may be overwritten by a later first or continuation file.
  Guarded<std::map<std::string, std::set<int>>> log_numbers;
  /// The session's first log file, named at session start and filled by the run.
  std::string first_log_file;
  /// The notebook file while `note_open` is 1.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f_note{nullptr, &std::fclose};

  /// The start page's instrument search (measure/search.cpp).
  SearchState search;

  /// The VEDRA drive directory whose projects the start page lists (logger/).
  std::string project_drive;
  /// The file name of each row of that list, byte for byte, by the row's value: a row's
  /// label only shows the name, with "?" for its control bytes.
  std::vector<std::string> project_files;
};

}  // namespace state
