#pragma once
// The operator of an unattended run: the program's choosers are answered with the
// paths given per title, its questions with the answers given per title (no for any
// other), and every message is kept and handed on (tools print it to standard error).
// After the first message, choosers are cancelled and questions answered no, so that a
// refused answer is never given again and again.

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "shell/ui/ui.h"

namespace app {

struct ShownMessage {
  std::string title, text;
};

/// Any thread may show popups through it; every member is safe to call from any thread.
class BatchOperator final : public ui::Operator {
 public:
  /// The file chooser titled `title` gets the path `path()` gives when it opens; an
  /// empty path cancels it. The answer says whether the file exists already.
  void AnswerFile(std::string title, std::function<std::string()> path);
  void AnswerDirectory(std::string title, std::string path);
  void AnswerConfirm(std::string title, bool yes);
  /// Called with every message as it is shown.
  void SetMessageSink(std::function<void(const ShownMessage&)> sink);

  std::vector<ShownMessage> Messages() const;
  std::size_t MessageCount() const;

  void Message(const std::string& title, const std::string& text) override;
  int Confirm(const std::string& title, const std::string& text) override;
  int SelectFile(const ui::FileRequest& request, std::string* path) override;
  int SelectDirectory(const std::string& default_dir, const std::string& title,
                      std::string* path) override;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::function<std::string()>> files_;
  std::map<std::string, std::string> directories_;
  std::map<std::string, bool> confirms_;
  std::vector<ShownMessage> messages_;
  std::function<void(const ShownMessage&)> sink_;
};

}  // namespace app
