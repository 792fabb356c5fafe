/*
 * Answers popups from a script and steps fake time, so that panel code can run with nobody at the
 * screen. The Expect methods fill a queue; each popup override passes what it was shown to Take,
 * which compares it with the entry at next_ and either uses that entry up or leaves it, and the
 * override turns the outcome into its return value. Entries are met strictly in order, so they
 * must be queued before the action that raises the popup. The operator's state is guarded by one
 * mutex, which is released before the fail handler or log sink is called.
 */
#include "shell/ui/headless.h"

#include "shell/ui/model.h"

namespace ui {

const char* PopupKindName(PopupKind kind) {
  switch (kind) {
    case PopupKind::Message: return "message";
    case PopupKind::Confirm: return "confirm";
    case PopupKind::SelectFile: return "file selection";
    case PopupKind::SelectDirectory: return "directory selection";
  }
  return "?";
}

namespace {

// For a substring match the scripted text must occur within the shown text, not the other way
// round; an empty scripted text then matches everything.
bool Matches(const std::string& want, const std::string& got, Match m) {
  return m == Match::Exact ? want == got : got.find(want) != std::string::npos;
}

std::string Describe(PopupKind kind, const std::string& title, const std::string& text) {
  return std::string(PopupKindName(kind)) + " popup, title \"" + title + "\", text \"" + text +
         "\"";
}

}  // namespace

// Returns the operator itself so that a script can be written as one chain of calls.
ScriptedOperator& ScriptedOperator::Expect(ExpectedPopup popup) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(popup));
  return *this;
}

ScriptedOperator& ScriptedOperator::ExpectMessage(std::string title, std::string text,
                                                  Match match) {
  return Expect({PopupKind::Message, std::move(title), std::move(text), match, 1, {}});
}

ScriptedOperator& ScriptedOperator::ExpectConfirm(std::string title, std::string text,
                                                  bool yes, Match match) {
  return Expect({PopupKind::Confirm, std::move(title), std::move(text), match, yes ? 1 : 0, {}});
}

ScriptedOperator& ScriptedOperator::ExpectFile(std::string title, int answer,
                                               std::string path) {
  // The text stays empty because Take does not compare it for file and directory requests.
  return Expect({PopupKind::SelectFile, std::move(title), {}, Match::Exact, answer,
                 std::move(path)});
}

ScriptedOperator& ScriptedOperator::ExpectDirectory(std::string title, bool chosen,
                                                    std::string path) {
  return Expect({PopupKind::SelectDirectory, std::move(title), {}, Match::Exact,
                 chosen ? 1 : 0, std::move(path)});
}

void ScriptedOperator::SetLogOnly(bool on, int confirm_answer) {
  std::lock_guard lock(mutex_);
  log_only_ = on;
  confirm_answer_ = confirm_answer;
}

void ScriptedOperator::SetFailHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(mutex_);
  fail_handler_ = std::move(handler);
}

void ScriptedOperator::SetLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(mutex_);
  log_sink_ = std::move(sink);
}

std::vector<std::string> ScriptedOperator::Failures() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

std::vector<SeenPopup> ScriptedOperator::Seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

size_t ScriptedOperator::Pending() const {
  std::lock_guard lock(mutex_);
  // Used entries stay in the queue and only next_ moves on, so the difference is what remains.
  return queue_.size() - next_;
}

std::string ScriptedOperator::Report() const {
  std::lock_guard lock(mutex_);
  std::string report;
  for (const std::string& f : failures_) report += f + "\n";
  for (size_t i = next_; i < queue_.size(); ++i)
    report += "expected but never shown: " +
              Describe(queue_[i].kind, queue_[i].title, queue_[i].text) + "\n";
  return report;
}

std::optional<ExpectedPopup> ScriptedOperator::Take(PopupKind kind, const std::string& title,
                                                    const std::string& text) {
  // Both functions are copied under the lock and called after it is released, so they can call
  // methods such as Report, which lock the same non-recursive mutex.
  std::function<void(const std::string&)> notify, sink;
  std::string line = Describe(kind, title, text);
  std::string failure;
  std::optional<ExpectedPopup> answer;
  {
    std::lock_guard lock(mutex_);
    seen_.push_back({kind, title, text});
    sink = log_sink_;
    if (next_ < queue_.size()) {
      const ExpectedPopup& want = queue_[next_];
      // For selections the text is the file pattern or default directory; it is logged but takes
      // no part in the match.
      const bool text_matters = kind == PopupKind::Message || kind == PopupKind::Confirm;
      if (want.kind == kind && Matches(want.title, title, want.match) &&
          (!text_matters || Matches(want.text, text, want.match))) {
        answer = want;
        // Only a match moves the script on. After a mismatch the next popup is compared with this
        // same entry.
        ++next_;
      } else if (!log_only_) {
        failure = "unexpected " + line + "; the script expected " +
                  Describe(want.kind, want.title, want.text);
      }
    } else if (!log_only_) {
      failure = "unexpected " + line;
    }
    if (!failure.empty()) {
      failures_.push_back(failure);
      notify = fail_handler_;
    }
  }
  // The sink gets every popup, matched or not, before any failure is reported.
  if (sink) sink(line);
  if (notify) notify(failure);
  return answer;
}

void ScriptedOperator::Message(const std::string& title, const std::string& text) {
  Take(PopupKind::Message, title, text);
}

int ScriptedOperator::Confirm(const std::string& title, const std::string& text) {
  // Only a scripted answer of exactly 1 counts as yes.
  if (auto a = Take(PopupKind::Confirm, title, text)) return a->answer == 1 ? 1 : 0;
  // Take has released the mutex by now, so it is locked again to read the log-only settings.
  std::lock_guard lock(mutex_);
  return log_only_ ? confirm_answer_ : 0;
}

int ScriptedOperator::SelectFile(const FileRequest& request, std::string* path) {
  auto a = Take(PopupKind::SelectFile, request.title, request.pattern);
  // Without a match, or on a scripted cancel, *path is left as the caller had it.
  if (!a || a->answer == 0) return 0;
  *path = a->path;
  return a->answer;
}

int ScriptedOperator::SelectDirectory(const std::string& default_dir, const std::string& title,
                                      std::string* path) {
  auto a = Take(PopupKind::SelectDirectory, title, default_dir);
  // Every nonzero scripted answer is returned as 1, as a directory is either chosen or not.
  if (!a || a->answer == 0) return 0;
  *path = a->path;
  return 1;
}

void Headless::RunFor(double seconds) {
  // The end is included: a 0.25 s timer started now ticks four times in RunFor(1), the last time
  // at exactly 1 s.
  ui.RunTimersUntil(clock.Now() + Seconds(seconds));
}

}  // namespace ui
