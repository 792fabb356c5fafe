// A build without the live view and the publisher: their options are refused.
#include "tools/quenda-cli/remote_options.h"

namespace cli {

const char* const kRemoteHelp = "";

struct RemoteWatch::Parts {};

RemoteWatch::RemoteWatch() = default;
RemoteWatch::~RemoteWatch() = default;

std::string RemoteWatch::Configure(const opts::Parsed& a) {
  for (const char* o : {kServeOption, kPublishOption, kPublishLoginOption, kPublishCaOption})
    if (a.Has(o)) return std::string("this build cannot share a run (--") + o + ")";
  return {};
}

bool RemoteWatch::wanted() const { return false; }
int RemoteWatch::Begin(Program&) { return kDone; }
void RemoteWatch::Poll(Program&) {}

}  // namespace cli
