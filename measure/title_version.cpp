#include "measure/title_version.h"

#include <charconv>
#include <string>
#include <variant>

namespace measure {

int ExtractVersionFromTitle(ui::Ui& ui, float* version, int panel) {
  ui::Value v;
  int status = ui.GetPanelAttr(panel, ui::PanelAttr::Title, &v);
  if (status < 0) return status;
  const std::string* title = std::get_if<std::string>(&v);
  if (title == nullptr) return ui::kErrBadValue;
  std::string tail = title->size() > 4 ? title->substr(title->size() - 4) : *title;
  // Leading text is skipped up to the first character that can start a number.
  std::size_t at = tail.find_first_of("0123456789+-.");
  if (at == std::string::npos) return 0;
  const char* first = tail.data() + at;
  if (*first == '+') ++first;  // from_chars takes no plus sign
  float value = 0;
  auto [end, ec] = std::from_chars(first, tail.data() + tail.size(), value);
  if (ec == std::errc() && end != first) *version = value;
  return 0;
}

}  // namespace measure
