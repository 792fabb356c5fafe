/*
 * Checks the command line of `projects`, turns it into one action on a drive and runs that action
 * in a fresh Program. Misuse of the options is answered first, then a path that is no directory
 * fails, both before a Program exists. What remains goes to Projects(), which lists the drive, or
 * stops or removes the named row and lists it again, and whose result is the command's.
 */
#include <filesystem>
#include <iostream>

#include "tools/quenda-cli/command.h"
#include "tools/quenda-cli/commands.h"

namespace cli {
namespace {

constexpr const char* kHelp =
    "Usage: quenda-cli projects DIR [--stop NAME | --remove NAME]\n"
    "Lists the recordings and projects on the VEDRA drive DIR as the start page does, with\n"
    "their start, last activity and status. --stop asks the VEDRA to stop a running one\n"
    "and waits for its acknowledgement (at most 60 s); --remove deletes a stopped one with\n"
    "all its files. NAME is the file name as listed (P.tml, P_0.hdr) or that name without\n"
    "its extension.\n";

int Play(const opts::Parsed& a) {
  namespace fs = std::filesystem;
  if (a.positional.size() != 1) return Usage("projects", "give one drive directory");
  if (a.Has("stop") && a.Has("remove")) return Usage("projects", "--stop or --remove, not both");
  std::error_code ec;
  const fs::file_status st = fs::status(a.positional[0], ec);
  if (!fs::is_directory(st)) {
    // Something that exists but is no directory is told as such; a status error other than a
    // missing path, such as denied permission, gives the system's own text.
    const std::string why = fs::exists(st) ? "not a directory" : ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "no such directory";
    std::fprintf(stderr, "%s: %s: %s\n", kTool, a.positional[0].c_str(), why.c_str());
    return kFailed;
  }
  ProjectAction action;
  if (a.Has("stop")) action = {ProjectAction::Kind::kStop, a.Value("stop")};
  if (a.Has("remove")) action = {ProjectAction::Kind::kRemove, a.Value("remove")};
  base::SystemClock clock;
  Program p(clock, kTool);
  return Projects(p, fs::absolute(a.positional[0], ec).string(), action, std::cout);
}

}  // namespace

const Command& ProjectsCommand() {
  static const Command c{"projects",
                         "projects DIR          the projects and recordings on a VEDRA drive; stop or remove one",
                         kHelp, {{"stop", 0, "NAME"}, {"remove", 0, "NAME"}}, Play};
  return c;
}

}  // namespace cli
