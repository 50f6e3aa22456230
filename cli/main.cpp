// velorn-calc: the analyses of the Oligo, Probe and Rev. comp. pages on the
// command line, through the same page interfaces the window uses, and the
// duplex and secondary-structure thermodynamics (tm, hairpin, dimer, check).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/design_command.h"
#include "cli/parallel_rows.h"
#include "cli/thermo_commands.h"

#ifndef VELORN_VERSION
#define VELORN_VERSION "0"
#endif

namespace {

// Whether the parser would surely take `argument`, after the command `name`,
// as a positional one: not empty, not an option, not "--" or "++", not the
// command's own name.
bool IsPlainArgument(const char* argument, const char* name) {
  return argument[0] != '\0' && argument[0] != '-' && std::strcmp(argument, "++") != 0 &&
         std::strcmp(argument, name) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Output past the file-size limit fails with EFBIG and is reported, instead
  // of the signal ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  using namespace velorn::cli;
  OligoOptions oligo;
  ProbeOptions probe;
  std::string revcompFile;
  TmOptions tm;
  HairpinOptions hairpin;
  DimerOptions dimer;
  CheckOptions check;
  DesignOptions design;
  const auto in = [] { return STDIN_FILENO; };
  struct Command {
    const char* name;
    std::function<CLI::App*(CLI::App&)> add;
    std::function<int()> run;
    // Where the command keeps the sequences given as arguments and its
    // threads, for the commands that take any number of sequences and no
    // other positional argument; nullptr for the others.
    std::vector<std::string>* sequences = nullptr;
    unsigned* threads = nullptr;
  };
  const Command commands[] = {
      {"oligo", [&](CLI::App& app) { return AddOligoCommand(app, oligo); },
       [&] { return RunOligo(oligo, in(), stdout, stderr); }, &oligo.sequences, &oligo.threads},
      {"probe", [&](CLI::App& app) { return AddProbeCommand(app, probe); },
       [&] { return RunProbe(probe, in(), stdout, stderr); }},
      {"revcomp", [&](CLI::App& app) { return AddRevcompCommand(app, revcompFile); },
       [&] { return RunRevcomp(revcompFile, in(), stdout, stderr); }},
      {"tm", [&](CLI::App& app) { return AddTmCommand(app, tm); },
       [&] { return RunTm(tm, in(), stdout, stderr); }, &tm.sequences, &tm.threads},
      {"hairpin", [&](CLI::App& app) { return AddHairpinCommand(app, hairpin); },
       [&] { return RunHairpin(hairpin, in(), stdout, stderr); }, &hairpin.sequences,
       &hairpin.threads},
      {"dimer", [&](CLI::App& app) { return AddDimerCommand(app, dimer); },
       [&] { return RunDimer(dimer, in(), stdout, stderr); }},
      {"check", [&](CLI::App& app) { return AddCheckCommand(app, check); },
       [&] { return RunCheck(check, in(), stdout, stderr); }, &check.sequences, &check.threads},
      {"design", [&](CLI::App& app) { return AddDesignCommand(app, design); },
       [&] { return RunDesign(design, in(), stdout, stderr); }},
  };
  const Command* const named =
      argc > 1 ? std::find_if(std::begin(commands), std::end(commands),
                              [&](const Command& c) { return std::strcmp(argv[1], c.name) == 0; })
               : std::end(commands);
  // One process per oligo is how scripts call these: with nothing but
  // sequences after the command's name every option keeps its default, and
  // the run needs none of the parser's set-up, which costs far more than
  // the row. Anything else goes through the parser.
  if (named != std::end(commands) && named->sequences != nullptr &&
      std::all_of(argv + 2, argv + argc,
                  [&](const char* argument) { return IsPlainArgument(argument, named->name); })) {
    named->sequences->assign(argv + 2, argv + argc);
    *named->threads = DefaultThreads();  // what each command's --threads defaults to
    return named->run();
  }

  CLI::App app{"Velorn oligo and probe calculator", "velorn-calc"};
  app.set_version_flag("--version", std::string("velorn-calc ") + VELORN_VERSION);
  app.require_subcommand(1);
  // Setting up every command's options costs more than most runs of a short
  // command: when the first argument names one, only that one is set up
  // (the others could not be chosen after it anyway).
  std::vector<std::pair<CLI::App*, const Command*>> added;
  for (const Command& command : commands) {
    if (named == std::end(commands) || named == &command) {
      added.emplace_back(command.add(app), &command);
    }
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  for (const auto& [subcommand, command] : added) {
    if (*subcommand) return command->run();
  }
  return 1;
}
