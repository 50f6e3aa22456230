// velorn-calc: the analyses of the Oligo, Probe and Rev. comp. pages on the
// command line, through the same page interfaces the window uses, and the
// duplex and secondary-structure thermodynamics (tm, hairpin, dimer, check).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <map>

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
  using velorn::cli::Format;
  CLI::App app{"Velorn oligo and probe calculator", "velorn-calc"};
  app.set_version_flag("--version", std::string("velorn-calc ") + VELORN_VERSION);
  app.require_subcommand(1);
  const std::map<std::string, Format> formats = {
      {"tsv", Format::tsv}, {"csv", Format::csv}, {"json", Format::json}};

  velorn::cli::OligoOptions oligo;
  CLI::App* oligoCommand = app.add_subcommand(
      "oligo",
      "Analyse oligonucleotides: one row per SEQUENCE argument, else per line of standard "
      "input (or per FASTA record when the input starts with '>').");
  oligoCommand->add_option("--salt", oligo.salt, "Salt concentration in mM")->capture_default_str();
  oligoCommand->add_option("--primer", oligo.primer, "Primer concentration in nM")
      ->capture_default_str();
  oligoCommand->add_flag("--range", oligo.range,
                         "Give the lowest and highest Tm of degenerate oligos");
  oligoCommand->add_option("--format", oligo.format, "Output format: tsv, csv or json")
      ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case));
  oligoCommand->add_option("SEQUENCE", oligo.sequences, "Sequences as typed");
  oligo.threads = velorn::cli::DefaultThreads();
  oligoCommand
      ->add_option("--threads", oligo.threads,
                   "Threads to compute rows on; rows keep the input order (default: every core)")
      ->check(CLI::Range(1u, 1024u));

  velorn::cli::ProbeOptions probe;
  CLI::App* probeCommand = app.add_subcommand(
      "probe",
      "Analyse a long probe: the whole text of FILE (or standard input) is the sequence; "
      "FASTA input gives one row per record.");
  auto* ssc = probeCommand->add_option("--ssc", probe.ssc, "SSC strength (default 1)");
  probeCommand->add_option("--salt", probe.salt, "Salt concentration in mol/l")->excludes(ssc);
  probeCommand->add_option("--formamide", probe.formamide, "Formamide percentage");
  probeCommand->add_option("--length", probe.length, "Length of a probe given by its numbers");
  probeCommand->add_option("--gc", probe.gc, "GC percentage of a probe given by its numbers");
  probeCommand->add_option("--format", probe.format, "Output format: tsv, csv or json")
      ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case));
  probeCommand->add_option("FILE", probe.file, "Sequence file (default: standard input)");

  std::string revcompFile;
  CLI::App* revcompCommand = app.add_subcommand(
      "revcomp", "Reverse-complement the lines of FILE (or standard input), last line first.");
  revcompCommand->add_option("FILE", revcompFile, "Text file (default: standard input)");

  velorn::cli::TmOptions tm;
  CLI::App* tmCommand = velorn::cli::AddTmCommand(app, tm);
  velorn::cli::ThermoOptions hairpin;
  CLI::App* hairpinCommand = velorn::cli::AddHairpinCommand(app, hairpin);
  velorn::cli::DimerOptions dimer;
  CLI::App* dimerCommand = velorn::cli::AddDimerCommand(app, dimer);
  velorn::cli::ThermoOptions check;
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
