#pragma once

#include <cstdio>
#include <string>

#include "cli/table_writer.h"

namespace CLI {
class App;
}

namespace velorn::cli {

// velorn-calc design: primer design on Boulder-IO records (primer3_core's
// input and output), or a table of the returned pairs.
struct DesignOptions {
  std::string file;  // empty or "-": standard input
  std::string format = "boulder";
  unsigned threads = 1;  // records designed in parallel, output in input order
};

CLI::App* AddDesignCommand(CLI::App& app, DesignOptions& options);
int RunDesign(const DesignOptions& options, int inputFd, std::FILE* out, std::FILE* err);

}  // namespace velorn::cli
