#include <fstream>
#include <sstream>

#include "config/settings.h"
#include "tools/quenda-cli/commands.h"

namespace cli {

int Settings(Program& p, const AnalyzerChoice& choice, const std::string& config,
             std::string* script) {
  // No log file: the loaded one's name stays in the script's head.
  if (p.Start() != kDone || p.FindAnalyzer(choice) != kDone || p.LoadConfiguration(config) != kDone)
    return kFailed;
  std::ifstream in(config::kSettingsFile, std::ios::binary);
  if (!in) return p.Fail(std::string("the program wrote no ") + config::kSettingsFile);
  std::stringstream text;
  text << in.rdbuf();
  *script = text.str();
  return kDone;
}

}  // namespace cli
