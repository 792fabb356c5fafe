#include "measure/log_file.h"

namespace measure {

bool LogFile::Open(const std::string& path, const char* mode) {
  path_ = path;
  failed_ = false;
  reported_ = false;
  file_.reset(std::fopen(path.c_str(), mode));
  if (!file_) failed_ = true;
  return file_ != nullptr;
}

bool LogFile::OpenAfterHeader(const std::string& path, std::string* header) {
  header->clear();
  if (!Open(path, "rb")) return false;
  for (int c; (c = std::fgetc(file_.get())) != EOF;) {
    header->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return Open(path, "ab");
}

bool LogFile::Write(std::string_view line) {
  if (!file_) {
    failed_ = true;
    return false;
  }
  const bool ok = std::fwrite(line.data(), 1, line.size(), file_.get()) == line.size() &&
                  std::fflush(file_.get()) == 0;
  if (!ok) failed_ = true;
  return ok;
}

bool LogFile::TakeFailure() {
  if (!failed_ || reported_) return false;
  reported_ = true;
  return true;
}

void ReportLogFailure(ui::Ui& ui, LogFile& file) {
  if (file.TakeFailure()) ui.MessagePopup(kLogWriteTitle, kLogWriteText + file.path());
}

}  // namespace measure
