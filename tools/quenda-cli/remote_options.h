#pragma once
// The run's options that share it beyond the command line: `--serve [ADDR:]PORT` (the
// read-only live view) and `--publish URL` with `--publish-login FILE` and
// `--publish-ca FILE` (the readings to an MQTT broker). They follow the run through its watch.

#include <memory>
#include <string>
#include <vector>

#include "tools/options/options.h"
#include "tools/quenda-cli/run.h"

namespace cli {

/// The options this file adds to `run` (their long names, without "--").
inline constexpr const char* kServeOption = "serve";
inline constexpr const char* kPublishOption = "publish";
inline constexpr const char* kPublishLoginOption = "publish-login";
inline constexpr const char* kPublishCaOption = "publish-ca";
inline std::vector<opts::Option> RemoteOptions() {
  return {{kServeOption, 0, "[ADDR:]PORT"}, {kPublishOption, 0, "URL"}, {kPublishLoginOption, 0, "FILE"},
          {kPublishCaOption, 0, "FILE"}};
}

/// The help lines of the options.
extern const char* const kRemoteHelp;

class RemoteWatch final : public RunWatch {
 public:
  RemoteWatch();
  ~RemoteWatch() override;
  /// Takes the options from `a`; a usage problem, or "".
  std::string Configure(const opts::Parsed& a);
  /// True when an option asked for anything.
  bool wanted() const;

  int Begin(Program& p) override;
  void Poll(Program& p) override;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace cli
