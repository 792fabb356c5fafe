#pragma once
// The subcommands besides run, each played on the program headless. Their exit codes
// are those of program.h.

#include <iosfwd>
#include <string>

#include "tools/quenda-cli/program.h"

namespace cli {

/// quenda-cli find: the search's entries on `out` in `format` (table, tsv or json);
/// kDone when an analyzer answered.
int Find(Program& p, const AnalyzerChoice& choice, const std::string& format, std::ostream& out);

/// quenda-cli settings: the settings script the confirmation of `config` writes,
/// made in the working directory and handed back in `*script`.
int Settings(Program& p, const AnalyzerChoice& choice, const std::string& config,
             std::string* script);

/// What `projects` does besides listing: stop or remove the row of `name`.
struct ProjectAction {
  enum class Kind { kList, kStop, kRemove } kind = Kind::kList;
  std::string name;  // the file name as listed, or that name without ".tml" / ".hdr"
};

/// quenda-cli projects: the drive's projects and recordings as a table on `out`, after
/// the action if one is asked for.
int Projects(Program& p, const std::string& drive, const ProjectAction& action,
             std::ostream& out);

}  // namespace cli
