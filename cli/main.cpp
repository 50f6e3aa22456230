// velorn-calc: the analyses of the Oligo, Probe and Rev. comp. pages on the
// command line, through the same page interfaces the window uses, and the
// duplex and secondary-structure thermodynamics (tm, hairpin, dimer, check).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>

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
  velorn::cli::OligoOptions oligo;
  CLI::App* oligoCommand = velorn::cli::AddOligoCommand(app, oligo);
  velorn::cli::ProbeOptions probe;
  CLI::App* probeCommand = velorn::cli::AddProbeCommand(app, probe);
  std::string revcompFile;
  velorn::cli::AddRevcompCommand(app, revcompFile);
  velorn::cli::TmOptions tm;
  CLI::App* tmCommand = velorn::cli::AddTmCommand(app, tm);
  velorn::cli::HairpinOptions hairpin;
  CLI::App* hairpinCommand = velorn::cli::AddHairpinCommand(app, hairpin);
  velorn::cli::DimerOptions dimer;
  CLI::App* dimerCommand = velorn::cli::AddDimerCommand(app, dimer);
  velorn::cli::CheckOptions check;
  CLI::App* checkCommand = velorn::cli::AddCheckCommand(app, check);
  velorn::cli::DesignOptions design;
  CLI::App* designCommand = velorn::cli::AddDesignCommand(app, design);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (*oligoCommand) return velorn::cli::RunOligo(oligo, STDIN_FILENO, stdout, stderr);
  if (*probeCommand) return velorn::cli::RunProbe(probe, STDIN_FILENO, stdout, stderr);
  if (*tmCommand) return velorn::cli::RunTm(tm, STDIN_FILENO, stdout, stderr);
  if (*hairpinCommand) return velorn::cli::RunHairpin(hairpin, STDIN_FILENO, stdout, stderr);
  if (*dimerCommand) return velorn::cli::RunDimer(dimer, STDIN_FILENO, stdout, stderr);
  if (*checkCommand) return velorn::cli::RunCheck(check, STDIN_FILENO, stdout, stderr);
  if (*designCommand) return velorn::cli::RunDesign(design, STDIN_FILENO, stdout, stderr);
  return velorn::cli::RunRevcomp(revcompFile, STDIN_FILENO, stdout, stderr);
}
