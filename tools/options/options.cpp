/*
 * Turns a command line into positional words and option values with getopt_long, and answers help,
 * version and usage problems for callers that want just an exit code. Parse gives a long option
 * the code kLongBase plus its table index, and EntryOf turns codes back into entries, for values
 * and error texts alike. ParseOrAnswer prints what Parse's outcome calls for. getopt keeps its
 * state in globals, so two parses must not overlap.
 */
#include "tools/options/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

namespace opts {
namespace {

// Above any char value, so a long code cannot pass for a short letter: entry 3 has code 259.
constexpr int kLongBase = 256;  // getopt's code of table entry i is kLongBase + i

std::string KeyOf(const Option& o) {
  return o.name ? std::string(o.name) : std::string("-") + o.short_name;
}

std::string Shown(const Option& o) {
  return o.name ? std::string("--") + o.name : std::string("-") + o.short_name;
}

/// The entry of a getopt code, or -1.
int EntryOf(const std::vector<Option>& options, int code) {
  if (code >= kLongBase) return code - kLongBase;
  // Entries without a short name hold 0, and optopt is 0 after an unknown long option; the test on
  // code keeps those two from matching.
  for (std::size_t i = 0; i < options.size(); ++i)
    if (code != 0 && options[i].short_name == code) return static_cast<int>(i);
  return -1;
}

/// Why getopt refused the long word `word` ("--name" or "--name=value").
std::string LongProblem(const std::vector<Option>& options, const std::string& word) {
  // For "--name=value" the "=" is at 6, so 4 characters are taken; without one, npos - 2 is still
  // past the end and the rest of the word is taken.
  const std::string name = word.substr(2, word.find('=') - 2);
  int matches = 0;
  for (const Option& o : options)
    if (o.name && std::strncmp(o.name, name.c_str(), name.size()) == 0) ++matches;
  if (matches > 1) return "ambiguous option --" + name;
  return "unknown option --" + name;
}

}  // namespace

std::string Parsed::Value(const std::string& key) const {
  const auto it = given.find(key);
  return it == given.end() || it->second.empty() ? std::string() : it->second.back();
}

const std::vector<std::string>& Parsed::Values(const std::string& key) const {
  // Static, so the reference handed back for an unknown key stays valid after the call.
  static const std::vector<std::string> none;
  const auto it = given.find(key);
  return it == given.end() ? none : it->second;
}

Outcome Parse(const std::vector<Option>& table, int argc, char* const* argv, Parsed* out,
              std::string* error) {
  std::vector<Option> options = table;
  const std::size_t help = options.size();
  // Appended after the caller's entries, so these two sit at help and help + 1, which the loop
  // below tests.
  options.push_back({"help", 'h'});
  options.push_back({"version"});

  // "-" first: words that are no options come back in their place, whatever
  // POSIXLY_CORRECT says; ":" first after it: a missing value is told apart.
  std::string shorts = "-:";
  std::vector<option> longs;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const Option& o = options[i];
    const int has_arg = o.value ? required_argument : no_argument;
    if (o.short_name) shorts += std::string(1, o.short_name) + (o.value ? ":" : "");
    if (o.name) longs.push_back({o.name, has_arg, nullptr, kLongBase + static_cast<int>(i)});
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  // getopt_long reorders what it is given: it works on a copy.
  std::vector<std::string> words(argv, argv + argc);
  std::vector<char*> view;
  // The pointers lead into the strings of words, which must not be added to or removed from until
  // parsing ends.
  for (std::string& w : words) view.push_back(w.data());
  view.push_back(nullptr);

  *out = Parsed{};
  optind = 0;  // a full restart of getopt's state
  opterr = 0;
  bool asked_help = false, asked_version = false;
  for (;;) {
    const int c = getopt_long(argc, view.data(), shorts.c_str(), longs.data(), nullptr);
    if (c == -1) break;
    if (c == 1) {
      out->positional.emplace_back(optarg);
      continue;
    }
    if (c == '?' || c == ':') {
      // For a known option optopt holds its code, so a '?' with an entry means a flag was given a
      // value, as in --help=x.
      const int entry = EntryOf(options, optopt);
      const std::string word = view[optind - 1];
      if (c == ':') {
        *error = "missing value after " + (entry >= 0 ? Shown(options[entry]) : word);
      } else if (entry >= 0) {
        *error = "option " + Shown(options[entry]) + " takes no value";
      } else if (word.rfind("--", 0) == 0) {
        *error = LongProblem(options, word);
      } else {
        *error = std::string("unknown option -") + static_cast<char>(optopt);
      }
      return Outcome::kError;
    }
    const int entry = EntryOf(options, c);
    if (entry < 0) continue;
    if (static_cast<std::size_t>(entry) == help) {
      // Only noted, so a mistake later on the line is still reported instead of the help.
      asked_help = true;
      continue;
    }
    if (static_cast<std::size_t>(entry) == help + 1) {
      asked_version = true;
      continue;
    }
    const Option& o = options[entry];
    std::vector<std::string>& values = out->given[KeyOf(o)];
    if (!values.empty() && !o.repeatable) {
      *error = Shown(o) + " given twice";
      return Outcome::kError;
    }
    // A flag stores an empty string, so that values is no longer empty and a second one is caught
    // as given twice.
    values.emplace_back(o.value ? optarg : "");
  }
  for (int i = optind; i < argc; ++i) out->positional.emplace_back(view[i]);
  if (asked_help) return Outcome::kHelp;
  if (asked_version) return Outcome::kVersion;
  return Outcome::kParsed;
}

int ParseOrAnswer(const std::vector<Option>& options, int argc, char* const* argv,
                  const std::string& tool, const std::string& help_command, const char* help,
                  Parsed* out) {
  std::string problem;
  switch (Parse(options, argc, argv, out, &problem)) {
    case Outcome::kHelp:
      std::fputs(help, stdout);
      return 0;
    case Outcome::kVersion:
      std::puts(VersionLine(tool).c_str());
      return 0;
    case Outcome::kError:
      return UsageError(help_command, problem, help_command);
    case Outcome::kParsed:
      break;
  }
  return -1;
}

std::string VersionLine(const std::string& program) { return program + " " + QUENDA_VERSION; }

int UsageError(const std::string& program, const std::string& problem,
               const std::string& help_command) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.c_str(),
               problem.c_str(), help_command.c_str());
  return kUsageExit;
}

}  // namespace opts
