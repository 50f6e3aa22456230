#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/table_writer.h"

namespace CLI {
class App;
}

namespace velorn::cli {

struct OligoOptions {
  std::string salt = "50";     // mM, as typed into the page
  std::string primer = "250";  // nM
  bool range = false;          // as if "Tm determination" had been pressed
  Format format = Format::tsv;
  std::vector<std::string> sequences;  // none: read the input
  unsigned threads = 1;                // 1: every row in the calling thread
  std::size_t chunkBytes = 1 << 17;    // input handed to a thread at a time
};

struct ProbeOptions {
  std::optional<std::string> ssc;   // x SSC
  std::optional<std::string> salt;  // mol/l, converted to SSC as the page does
  std::string formamide;            // percent
  std::optional<std::string> length;
  std::optional<std::string> gc;
  std::string file;  // empty: the input
  Format format = Format::tsv;
};

// Each Add* registers the command with its options on `app`: oligo in
// oligo_command.cpp, probe in probe_command.cpp, revcomp in
// revcomp_command.cpp. Each Run* returns the exit status; errors go to `err`
// as one line.
CLI::App* AddOligoCommand(CLI::App& app, OligoOptions& options);
CLI::App* AddProbeCommand(CLI::App& app, ProbeOptions& options);
CLI::App* AddRevcompCommand(CLI::App& app, std::string& file);

int RunOligo(const OligoOptions& options, int inputFd, std::FILE* out, std::FILE* err);
int RunProbe(const ProbeOptions& options, int inputFd, std::FILE* out, std::FILE* err);
int RunRevcomp(const std::string& file, int inputFd, std::FILE* out, std::FILE* err);

}  // namespace velorn::cli
