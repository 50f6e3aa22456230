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

int main(int argc, char** argv) {
  // Output past the file-size limit fails with EFBIG and is reported, instead
  // of the signal ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  CLI::App app{"Velorn oligo and probe calculator", "velorn-calc"};
  app.set_version_flag("--version", std::string("velorn-calc ") + VELORN_VERSION);
  app.require_subcommand(1);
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
    std::function<CLI::App*()> add;
    std::function<int()> run;
  };
  const Command commands[] = {
      {"oligo", [&] { return AddOligoCommand(app, oligo); },
       [&] { return RunOligo(oligo, in(), stdout, stderr); }},
      {"probe", [&] { return AddProbeCommand(app, probe); },
       [&] { return RunProbe(probe, in(), stdout, stderr); }},
      {"revcomp", [&] { return AddRevcompCommand(app, revcompFile); },
       [&] { return RunRevcomp(revcompFile, in(), stdout, stderr); }},
      {"tm", [&] { return AddTmCommand(app, tm); },
       [&] { return RunTm(tm, in(), stdout, stderr); }},
      {"hairpin", [&] { return AddHairpinCommand(app, hairpin); },
       [&] { return RunHairpin(hairpin, in(), stdout, stderr); }},
      {"dimer", [&] { return AddDimerCommand(app, dimer); },
       [&] { return RunDimer(dimer, in(), stdout, stderr); }},
      {"check", [&] { return AddCheckCommand(app, check); },
       [&] { return RunCheck(check, in(), stdout, stderr); }},
      {"design", [&] { return AddDesignCommand(app, design); },
       [&] { return RunDesign(design, in(), stdout, stderr); }},
  };
  // Setting up every command's options costs more than most runs of a short
  // command: when the first argument names one, only that one is set up
  // (the others could not be chosen after it anyway).
  const bool named =
      argc > 1 && std::any_of(std::begin(commands), std::end(commands),
                              [&](const Command& c) { return std::strcmp(argv[1], c.name) == 0; });
  std::vector<std::pair<CLI::App*, const Command*>> added;
  for (const Command& command : commands) {
    if (!named || std::strcmp(argv[1], command.name) == 0) {
      added.emplace_back(command.add(), &command);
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
