#include "scope/transfer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "resources/quenda_uir.h"
#include "visa/visa.h"

namespace scope {
namespace {

/// Block data are raw bytes: no read may end at a line feed inside them. The session's
/// line ending comes back however the transfer ends.
class RawBytes {
 public:
  explicit RawBytes(ViSession vi) : vi_(vi) {
    viGetAttribute(vi, VI_ATTR_TERMCHAR_EN, &termchar_);
    serial_ = viGetAttribute(vi, VI_ATTR_ASRL_END_IN, &end_in_) >= VI_SUCCESS;
    viSetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_FALSE);
    if (serial_) viSetAttribute(vi, VI_ATTR_ASRL_END_IN, VI_ASRL_END_NONE);
  }
  ~RawBytes() {
    viSetAttribute(vi_, VI_ATTR_TERMCHAR_EN, termchar_);
    if (serial_) viSetAttribute(vi_, VI_ATTR_ASRL_END_IN, end_in_);
  }
  RawBytes(const RawBytes&) = delete;
  RawBytes& operator=(const RawBytes&) = delete;

 private:
  ViSession vi_;
  ViBoolean termchar_ = VI_TRUE;
  ViUInt16 end_in_ = 0;
  bool serial_ = false;
};

/// Exactly `n` bytes, or the status of the read that fell short (-5 when it said
/// success but brought fewer).
ViStatus ReadExactly(ViSession vi, ViByte* buf, ViUInt32 n, ViUInt32* got) {
  *got = 0;
  while (*got < n) {
    ViUInt32 part = 0;
    const ViStatus rc = viRead(vi, buf + *got, n - *got, &part);
    *got += part;
    if (rc < VI_SUCCESS) return rc;
    if (part == 0) return -5;
  }
  return VI_SUCCESS;
}

/// The notice while samples come in; closed however the transfer ends.
class Notice {
 public:
  Notice(ui::Ui& ui, int wait_panel, std::int64_t total) : ui_(ui), panel_(wait_panel), total_(total) {
    start_ = ui.clock().Now();
    ui.DisplayPanel(panel_);
    dialog_ = ui.CreateProgressDialog("Please wait", ProgressText(0, total_, 0.0), true);
  }
  ~Notice() {
    if (dialog_ > 0) ui_.DiscardProgressDialog(dialog_);
    ui_.HidePanel(panel_);
  }
  Notice(const Notice&) = delete;
  Notice& operator=(const Notice&) = delete;
  /// Shows the progress; true when the operator asked to cancel.
  bool Update(std::int64_t done) {
    const double seconds = std::chrono::duration<double>(ui_.clock().Now() - start_).count();
    const std::string text = ProgressText(done, total_, seconds);
    ui_.SetValue(panel_, res::wait::kMessage, "Reading the samples from the VARO ...\n" + text);
    const int percent = total_ > 0 ? static_cast<int>(100 * done / total_) : 100;
    // The operator's cancel is an action of the UI thread: let it run.
    ui_.ProcessSystemEvents();
    return dialog_ > 0 && ui_.UpdateProgressDialog(dialog_, percent, text) == 1;
  }

 private:
  ui::Ui& ui_;
  int panel_;
  std::int64_t total_;
  int dialog_ = 0;
  base::Clock::TimePoint start_;
};

}  // namespace

std::string ProgressText(std::int64_t done, std::int64_t total, double seconds) {
  const int percent = total > 0 ? static_cast<int>(100 * done / total) : 100;
  char text[96];
  if (done <= 0 || seconds <= 0.0) {
    std::snprintf(text, sizeof text, "%i %% received", percent);
  } else {
    const double left = seconds * static_cast<double>(total - done) / static_cast<double>(done);
    std::snprintf(text, sizeof text, "%i %% received, about %lld s left", percent,
                  static_cast<long long>(std::ceil(left)));
  }
  return text;
}

TransferResult ReadSamples(ui::Ui& ui, state::State& s, std::uint8_t* out, std::int64_t capacity) {
  TransferResult r;
  const ViSession vi = s.id;
  Notice notice(ui, s.panels.panelWait, capacity);
  RawBytes raw(vi);
  for (;;) {
    ViByte head[2];
    ViUInt32 got = 0;
    if ((r.status = ReadExactly(vi, head, 1, &got)) < VI_SUCCESS) break;
    if (head[0] == '\n') break;  // the reply's end
    if (head[0] != '#' || (r.status = ReadExactly(vi, head + 1, 1, &got)) < VI_SUCCESS) {
      r.status = r.status < VI_SUCCESS ? r.status : -3;
      break;
    }
    const int digits = head[1] - '0';
    ViByte count_text[9];
    if (digits < 1 || digits > 9 ||
        (r.status = ReadExactly(vi, count_text, static_cast<ViUInt32>(digits), &got)) < VI_SUCCESS) {
      r.status = r.status < VI_SUCCESS ? r.status : -3;
      break;
    }
    std::int64_t length = 0;
    for (int i = 0; i < digits; ++i) {
      if (count_text[i] < '0' || count_text[i] > '9') r.status = -3;
      length = length * 10 + (count_text[i] - '0');
    }
    if (r.status < 0) break;
    if (length > capacity - r.bytes) {
      r.status = -4;  // more than was asked for: the reply is not ours to place
      break;
    }
    while (length > 0) {
      const auto piece = static_cast<ViUInt32>(std::min<std::int64_t>(length, kTransferPiece));
      r.status = ReadExactly(vi, out + r.bytes, piece, &got);
      r.bytes += got;
      length -= got;
      if (r.status < VI_SUCCESS) break;
      if (notice.Update(r.bytes)) {
        r.cancelled = true;
        break;
      }
    }
    if (r.status < VI_SUCCESS || r.cancelled) break;
  }
  if (r.status > 0) r.status = 0;
  // What the analyzer still sends of a cancelled or broken reply must not be taken for
  // the answer to the next command.
  // A serial clear puts the analyzer back into its SCPI language; the session goes on
  // in the short one the settings chose.
  if ((r.cancelled || r.status < 0) && s.varox && s.varox->VAROX_DeviceClear(vi) >= VI_SUCCESS)
    s.varox->VAROX_writeCmdwithOPCwaitB(vi, "SYST:LANG SHORT;*OPC?\n");
  return r;
}

}  // namespace scope
