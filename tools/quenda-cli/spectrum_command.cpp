/*
 * Checks the options of a spectrum request, has Spectrum compute the file in memory and writes it
 * out once the Program is gone. Play refuses bad combinations before it opens the samples or
 * starts the program. Checks that need the samples themselves, such as the item's name or bounds
 * against the sampling frequency, are left to Spectrum.
 */
#include "tools/quenda-cli/args.h"
#include "tools/quenda-cli/command.h"
#include "tools/quenda-cli/spectrum.h"

namespace cli {
namespace {

constexpr const char* kHelp =
    "Usage: quenda-cli spectrum SAMPLES.txt --item NAME [--periods P --frequency HZ\n"
    "                           [--from HZ] [--to HZ] [--natural]] [-o FILE]\n"
    "The spectrum file (frequency, RMS amplitude, phase in degrees) of the item NAME\n"
    "(e.g. u1) of a samples file QUENDA wrote with its header line, computed as the\n"
    "program's view computes it. Without --periods every sample is analysed and the\n"
    "lines lie at multiples of the sampling frequency over the sample count. The file\n"
    "takes the separator and decimal mark of the samples file. SAMPLES.txt may be - for\n"
    "standard input.\n"
    "\n"
    "  --periods P          analyse P whole periods from the first rising zero crossing\n"
    "  --frequency HZ       the signal frequency of the item's channel (capture prints it)\n"
    "  --from HZ, --to HZ   the lines' frequency range (default 0 to half the sampling\n"
    "                       frequency)\n"
    "  --natural            lines at the window's own spacing instead of multiples of HZ\n"
    "  -o FILE              write the file to FILE instead of standard output\n";

int Play(const opts::Parsed& a) {
  constexpr const char* kName = "spectrum";
  if (a.positional.size() != 1) return Usage(kName, "give one samples file");
  if (!a.Has("item")) return Usage(kName, "name the item with --item");
  SpectrumOptions o;
  o.item = a.Value("item");
  o.natural = a.Has("natural");
  if (a.Has("periods") && !ParseInt(a.Value("periods"), 1, 1000000000, &o.periods))
    return Usage(kName, "bad number of periods " + a.Value("periods"));
  // Parsed into a plain double first because o.to is optional: it is set only when --to was given,
  // and unset makes Spectrum use half the sampling frequency.
  double to = 0;
  for (const auto& [option, field] :
       {std::pair{"frequency", &o.frequency}, std::pair{"from", &o.from}, std::pair{"to", &to}}) {
    if (a.Has(option) && !ParseReal(a.Value(option), field))
      return Usage(kName, std::string("bad value of --") + option + " " + a.Value(option));
  }
  if (a.Has("to")) o.to = to;
  // Zero can only mean that --periods is absent, since ParseInt accepts 1 and up. So --from 40
  // alone is an error instead of being silently ignored.
  if (o.periods == 0 && (a.Has("frequency") || a.Has("from") || a.Has("to") || o.natural))
    return Usage(kName, "--frequency, --from, --to and --natural belong to a periods analysis: give --periods");
  // Written as a negated comparison so that it catches a missing --frequency (the default 0), a
  // negative value and a NaN alike.
  if (o.periods > 0 && !(o.frequency > 0))
    return Usage(kName, "a periods analysis needs the signal frequency: give --frequency HZ");
  const InputFile samples(a.positional[0], "samples.txt");
  if (samples.path().empty()) return kFailed;
  // Messages name the file as it was given.
  o.samples = a.positional[0] == "-" ? samples.path() : a.positional[0];
  const std::string out = OutputPath(a.Has("-o") ? a.Value("-o") : "-");
  std::string file;
  // The file's text and the result code live outside the block: the Program is destroyed first,
  // and only a kDone result reaches WriteWhole.
  int rc = kFailed;
  {
    base::SystemClock clock;
    Program p(clock, kTool);
    rc = Spectrum(p, o, &file);
  }
  return rc != kDone ? rc : WriteWhole(out, file);
}

}  // namespace

const Command& SpectrumCommand() {
  // Option names here must match the strings Play looks up; the entry without a long name is asked
  // for as "-o".
  static const Command c{"spectrum", "spectrum SAMPLES.txt  the spectrum file of one item of a samples file",
                         kHelp,
                         {{"item", 0, "NAME"},
                          {"periods", 0, "P"},
                          {"frequency", 0, "HZ"},
                          {"from", 0, "HZ"},
                          {"to", 0, "HZ"},
                          {"natural"},
                          {nullptr, 'o', "FILE"}},
                         Play};
  return c;
}

}  // namespace cli
