#pragma once
// The headless runtime: a scripted operator that answers popups from a queue of
// expectations, and a bundle of clock, operator and model for tests and tools.
//
// An unexpected popup, or one that does not match the next expectation, is recorded
// as a failure naming its kind, title and text, and answered the safe way (message
// acknowledged, question answered no, selection cancelled). The expectation stays
// queued, so one stray popup does not shift the rest of the script.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "shell/ui/ui.h"

namespace ui {

enum class PopupKind { Message, Confirm, SelectFile, SelectDirectory };
const char* PopupKindName(PopupKind kind);

enum class Match { Exact, Substring };

/// One popup the script expects and how the operator answers it.
struct ExpectedPopup {
  PopupKind kind = PopupKind::Message;
  std::string title;
  std::string text;         // file/directory requests: matched against nothing
  Match match = Match::Exact;  // for title and text
  int answer = 1;           // Confirm: 1 yes / 0 no; selections: 0 cancel, 1, 2
  std::string path;         // selections
};

/// A popup as it was shown.
struct SeenPopup {
  PopupKind kind = PopupKind::Message;
  std::string title, text;
};

class ScriptedOperator final : public Operator {
 public:
  ScriptedOperator& Expect(ExpectedPopup popup);
  ScriptedOperator& ExpectMessage(std::string title, std::string text,
                                  Match match = Match::Exact);
  ScriptedOperator& ExpectConfirm(std::string title, std::string text, bool yes,
                                  Match match = Match::Exact);
  /// `answer` 0 = cancel, 1 = an existing file, 2 = a new name; `title` matched exactly.
  ScriptedOperator& ExpectFile(std::string title, int answer, std::string path = {});
  ScriptedOperator& ExpectDirectory(std::string title, bool chosen, std::string path = {});

  /// Log-only: popups the script does not expect are logged, not failures; messages
  /// are acknowledged, questions get `confirm_answer`, selections are cancelled.
  void SetLogOnly(bool on, int confirm_answer = 1);
  /// Called with each failure's text as it happens (e.g. to fail a test at once).
  void SetFailHandler(std::function<void(const std::string&)> handler);
  /// Called with a one-line description of every popup (tools print these).
  void SetLogSink(std::function<void(const std::string&)> sink);

  std::vector<std::string> Failures() const;
  std::vector<SeenPopup> Seen() const;
  size_t Pending() const;  // expectations not yet used
  /// Failures plus expectations never used; empty when the script ran as written.
  std::string Report() const;
  bool Clean() const { return Report().empty(); }

  void Message(const std::string& title, const std::string& text) override;
  int Confirm(const std::string& title, const std::string& text) override;
  int SelectFile(const FileRequest& request, std::string* path) override;
  int SelectDirectory(const std::string& default_dir, const std::string& title,
                      std::string* path) override;

 private:
  /// The expectation that answers this popup (consumed), or nullopt after recording
  /// the failure or the log-only line.
  std::optional<ExpectedPopup> Take(PopupKind kind, const std::string& title,
                                    const std::string& text);

  mutable std::mutex mutex_;
  std::vector<ExpectedPopup> queue_;
  size_t next_ = 0;
  std::vector<std::string> failures_;
  std::vector<SeenPopup> seen_;
  bool log_only_ = false;
  int confirm_answer_ = 1;
  std::function<void(const std::string&)> fail_handler_, log_sink_;
};

/// Fake clock, scripted operator and the model, made together for a test or a tool.
struct Headless {
  base::FakeClock clock;
  ScriptedOperator op;
  Ui ui{clock, op};
  Headless() { ui.SetWaitMode(WaitMode::Headless); }
  /// Delivers every timer tick due in the next `seconds` of fake time.
  void RunFor(double seconds);
};

}  // namespace ui
