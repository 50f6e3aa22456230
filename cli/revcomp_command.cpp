// velorn-calc revcomp: the Rev. comp. page's reverse complement of a text.
#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/input_file.h"
#include "cli/revcomp_stream.h"
#include "cli/table_writer.h"

namespace velorn::cli {

CLI::App* AddRevcompCommand(CLI::App& app, std::string& file) {
  CLI::App* command = app.add_subcommand(
      "revcomp", "Reverse-complement the lines of FILE (or standard input), last line first.");
  // The option writes into the caller's `file` by reference, so that string must outlive the
  // parsing; without FILE it keeps the value it had.
  command->add_option("FILE", file, "Text file (default: standard input)");
  return command;
}

int RunRevcomp(const std::string& file, int inputFd, std::FILE* out, std::FILE* err) {
  try {
    InputFile input(file, inputFd);
    // A failure part way through leaves the blocks already written in the output; the message and
    // exit status 1 tell of it.
    StreamReverseComplement(input.fd(), out);
    return 0;
  } catch (const std::exception& e) {
    Report(err, FailureText(e));
    return 1;
  }
}

}  // namespace velorn::cli
