/*
 * Registers --format with a callback that matches the typed name without regard to case and writes
 * the result into the caller's variable, which must outlive parsing.
 */
#include "cli/format_option.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <string>

namespace velorn::cli {

CLI::Option* AddFormatOption(CLI::App& command, Format& format) {
  return command
      .add_option_function<std::string>(
          "--format",
          [&format](const std::string& typed) {
            // A lowered copy, so that the error can quote the text as typed.
            std::string name = typed;
            // std::tolower is undefined for negative values other than EOF, hence the unsigned
            // char.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name == "tsv") {
              format = Format::tsv;
            } else if (name == "csv") {
              format = Format::csv;
            } else if (name == "json") {
              format = Format::json;
            } else {
              throw CLI::ValidationError("--format", "'" + typed + "' is not tsv, csv or json");
            }
          },
          "Output format")
      ->option_text("tsv|csv|json=tsv");
}

}  // namespace velorn::cli
