#pragma once

#include "cli/table_writer.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace velorn::cli {

// Adds --format tsv|csv|json (in any case: JSON reads as json) to `command`:
// the one parser of the output format for every command.
CLI::Option* AddFormatOption(CLI::App& command, Format& format);

}  // namespace velorn::cli
