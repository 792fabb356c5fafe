#include "logger/stop_request.h"

#include <algorithm>

#include "logger/drive_path.h"
#include "logger/project_status.h"

namespace logger {
namespace {

/// The progress popup of one wait, closed however the wait ends.
class WaitPopup {
 public:
  WaitPopup(ui::Ui& ui, std::string label) : ui_(ui), label_(std::move(label)) {
    handle_ = ui_.CreateProgressDialog(kAckProgressTitle, label_, true);
  }
  ~WaitPopup() {
    // Without a valid handle there is nothing to discard; the wait still runs, but cannot be
    // cancelled.
    if (handle_ > 0) ui_.DiscardProgressDialog(handle_);
  }
  /// True when the operator asked to cancel.
  bool Update(int percent) { return handle_ > 0 && ui_.UpdateProgressDialog(handle_, percent, label_) == 1; }

 private:
  ui::Ui& ui_;
  std::string label_;
  int handle_ = 0;
};

StopEnd AwaitAcknowledgement(ui::Ui& ui, const Drive& drive, const std::string& ack,
                             const std::string& path) {
  base::Clock& clock = ui.clock();
  const base::Clock::TimePoint begin = clock.Now();
  WaitPopup popup(ui, "Waiting for the VEDRA to stop " + path);
  for (;;) {
    // Looking before checking the limit lets an answer that came during the last sleep still
    // count.
    if (drive.Holds(ack)) {
      drive.Remove(ack);
      return StopEnd::Acknowledged;
    }
    const auto waited = clock.Now() - begin;
    if (waited >= kAckLimit) return StopEnd::TimedOut;
    // After 15 of the 60 seconds this gives 25.
    const auto percent = static_cast<int>(100 * waited / std::chrono::duration_cast<base::Clock::Duration>(kAckLimit));
    if (popup.Update(std::clamp(percent, 0, 100))) return StopEnd::Cancelled;
    ui.ProcessSystemEvents();
    clock.SleepFor(kAckPoll);
  }
}

}  // namespace

std::string AcknowledgementOf(std::string_view name) { return ReplaceExtension(name, ".stp"); }

StopEnd RequestStop(ui::Ui& ui, const Drive& drive, std::string_view name) {
  const std::string path = Shown(drive.PathOf(name));
  const std::string ack = AcknowledgementOf(name);
  // An answer left over from an earlier request must not be taken for this one's.
  const Removal old_ack = drive.Remove(ack);
  if ((old_ack != Removal::kAbsent && old_ack != Removal::kDeleted) ||
      drive.WriteWord(name, kStatusIdle) < 0) {
    ui.MessagePopup(kAckTitle, "Unable to ask the VEDRA to stop " + path +
                                   ":\nthe file cannot be written by QUENDA.");
    return StopEnd::Refused;
  }
  ui.Delay(kRequestPause);
  const StopEnd end = AwaitAcknowledgement(ui, drive, ack, path);
  if (end == StopEnd::TimedOut)
    ui.MessagePopup(kAckTitle, "The VEDRA has not acknowledged the stop of " + path + " within " +
                                   std::to_string(kAckLimit.count()) +
                                   " seconds.\nCheck the VEDRA; switch it off and on again if it "
                                   "does not respond.");
  return end;
}

}  // namespace logger
