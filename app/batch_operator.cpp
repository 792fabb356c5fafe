/*
 * Answers popups from maps keyed by exact title, with one mutex over the maps, the messages and
 * the sink. The message list doubles as the stop flag: it is only appended to, so the refusals it
 * causes last as long as the object. Functions supplied by the caller are copied under the lock
 * and run after it is released.
 */
#include "app/batch_operator.h"

#include <filesystem>

namespace app {

void BatchOperator::AnswerFile(std::string title, std::function<std::string()> path) {
  std::lock_guard lock(mutex_);
  files_[std::move(title)] = std::move(path);
}

void BatchOperator::AnswerDirectory(std::string title, std::string path) {
  std::lock_guard lock(mutex_);
  directories_[std::move(title)] = std::move(path);
}

void BatchOperator::AnswerConfirm(std::string title, bool yes) {
  std::lock_guard lock(mutex_);
  confirms_[std::move(title)] = yes;
}

void BatchOperator::SetMessageSink(std::function<void(const ShownMessage&)> sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

std::vector<ShownMessage> BatchOperator::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::size_t BatchOperator::MessageCount() const {
  std::lock_guard lock(mutex_);
  return messages_.size();
}

void BatchOperator::Message(const std::string& title, const std::string& text) {
  std::function<void(const ShownMessage&)> sink;
  ShownMessage shown{title, text};
  {
    std::lock_guard lock(mutex_);
    // Stored before the sink runs, so a sink that calls MessageCount() already counts this
    // message. It can make that call because the lock, which is not recursive, is released by
    // then.
    messages_.push_back(shown);
    sink = sink_;
  }
  if (sink) sink(shown);
}

int BatchOperator::Confirm(const std::string& title, const std::string&) {
  std::lock_guard lock(mutex_);
  const auto it = confirms_.find(title);
  // A title answered yes gives 1 while messages_ is empty and 0 once it holds an entry.
  return messages_.empty() && it != confirms_.end() && it->second ? 1 : 0;
}

int BatchOperator::SelectFile(const ui::FileRequest& request, std::string* path) {
  std::function<std::string()> answer;
  {
    std::lock_guard lock(mutex_);
    const auto it = files_.find(request.title);
    if (!messages_.empty() || it == files_.end()) return 0;
    answer = it->second;
  }
  // Outside the lock: the answer may look at the program's records.
  const std::string chosen = answer ? answer() : std::string();
  if (chosen.empty()) return 0;
  *path = chosen;
  // With an error code the check does not throw; a path that cannot be examined counts as new and
  // gives 2.
  std::error_code ec;
  return std::filesystem::exists(chosen, ec) ? 1 : 2;
}

int BatchOperator::SelectDirectory(const std::string&, const std::string& title,
                                   std::string* path) {
  std::lock_guard lock(mutex_);
  const auto it = directories_.find(title);
  if (!messages_.empty() || it == directories_.end()) return 0;
  *path = it->second;
  return 1;
}

}  // namespace app
