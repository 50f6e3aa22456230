#include "cli/conditions_options.h"

#include "cli/parallel_rows.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "core/numbers.h"

namespace velorn::cli {
namespace {

void appendNumber(std::string& out, double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

}  // namespace

void AddConditionOptions(CLI::App& command, ThermoOptions& options) {
  thermo::Conditions& c = options.conditions;
  command.add_option("--mv", c.monovalent, "Monovalent cations (Na+, K+) in mM")
      ->capture_default_str();
  command.add_option("--dv", c.divalent, "Divalent cations (Mg2+) in mM")->capture_default_str();
  command.add_option("--dntp", c.dntp, "Total dNTP in mM (binds Mg2+)")->capture_default_str();
  command.add_option("--dna", c.dna, "Total strand concentration in nM")->capture_default_str();
  command.add_option("--dmso", c.dmso, "DMSO in percent (v/v)")->capture_default_str();
  command.add_option("--dmso-factor", c.dmsoFactor, "Tm decrease in degrees C per percent DMSO")
      ->capture_default_str();
  command.add_option("--formamide", c.formamide, "Formamide in mol/l")->capture_default_str();
  command.add_option("--temp", c.temperature, "Temperature of dG in degrees C")
      ->capture_default_str();
  options.threads = DefaultThreads();
  command
      .add_option("--threads", options.threads,
                  "Threads to compute rows on; rows keep the input order (default: every core)")
      ->check(CLI::Range(1u, 1024u));
  command
      .add_option_function<std::string>(
          "--format",
          [&options](const std::string& name) {
            if (name == "tsv") {
              options.format = Format::tsv;
            } else if (name == "csv") {
              options.format = Format::csv;
            } else if (name == "json") {
              options.format = Format::json;
            } else {
              throw CLI::ValidationError("--format", "'" + name + "' is not tsv, csv or json");
            }
          },
          "Output format")
      ->option_text("tsv|csv|json=tsv");
}

std::string ConditionsJson(const thermo::Conditions& c) {
  const std::pair<const char*, double> values[] = {
      {"mv", c.monovalent},       {"dv", c.divalent},
      {"dntp", c.dntp},           {"dna", c.dna},
      {"dmso", c.dmso},           {"dmso_factor", c.dmsoFactor},
      {"formamide", c.formamide}, {"temp", c.temperature},
  };
  std::string json = "\"conditions\":{";
  bool first = true;
  for (const auto& [name, value] : values) {
    if (!first) json.push_back(',');
    first = false;
    json += '"';
    json += name;
    json += "\":";
    appendNumber(json, value);
  }
  json.push_back('}');
  return json;
}

std::string TwoDecimals(double value) {
  return FormatFixed(value, 2);
}

}  // namespace velorn::cli
