/*
 * Turns typed solution conditions into numbers and writes numbers back out for tables and JSON
 * rows. One table drives the option registration, the help text and the range checks, so a
 * condition's name, unit and limits agree in all three. Parsing stores a readable number at once,
 * even one outside its range, and keeps the first failure as text in conditionError instead of
 * throwing. ConditionsOutsideRanges therefore has to run after parsing, to catch the stored values
 * that lie beyond their limits.
 */
#include "cli/conditions_options.h"

#include "cli/format_option.h"
#include "cli/parallel_rows.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

#include "core/numbers.h"

namespace velorn::cli {
namespace {

void appendNumber(std::string& out, double value) {
  // The shortest text that reads back as the same double has at most 24 characters
  // (-2.2250738585072014e-308), so 32 always suffice.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

}  // namespace

namespace {

// One condition's option, its range and where it goes.
struct ConditionOption {
  const char* name;
  // A pointer to member, so that one loop can read or write whichever field an entry names.
  double thermo::Conditions::*value;
  const char* help;
  const char* unit;
  double lowest;
  double highest;
};

// The option callbacks keep references to these entries until the command line is parsed, so the
// table needs static storage. Its order decides which of several bad conditions is reported first.
constexpr ConditionOption kConditionOptions[] = {
    {"--mv", &thermo::Conditions::monovalent, "Monovalent cations (Na+, K+)", "mM", 0, 5000},
    {"--dv", &thermo::Conditions::divalent, "Divalent cations (Mg2+)", "mM", 0, 1000},
    {"--dntp", &thermo::Conditions::dntp, "Total dNTP (binds Mg2+)", "mM", 0, 1000},
    {"--dna", &thermo::Conditions::dna, "Total strand concentration", "nM", 0.001, 1e6},
    {"--dmso", &thermo::Conditions::dmso, "DMSO (v/v)", "%", 0, 100},
    {"--dmso-factor", &thermo::Conditions::dmsoFactor, "Tm decrease per percent DMSO", "degrees C",
     0, 2},
    {"--formamide", &thermo::Conditions::formamide, "Formamide", "mol/l", 0, 25},
    {"--temp", &thermo::Conditions::temperature, "Temperature of dG", "degrees C", 0, 100},
};

std::string shortest(double value) {
  std::string text;
  appendNumber(text, value);
  return text;
}

// Without an exponent, as a user types it: "1000000", "0.001".
std::string plain(double value) {
  char text[64];
  // Fixed notation of a huge double runs to over 300 digits, more than the buffer holds;
  // ConditionsOutsideRanges sends such values to shortest() instead.
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

std::string rangeText(const ConditionOption& option) {
  return plain(option.lowest) + " to " + plain(option.highest) + " " + option.unit;
}

// A decimal number and nothing else: an optional sign, digits with an
// optional point, an optional exponent.
enum class Reading { number, beyond, bad };
// Checks the grammar by hand first, then converts. "+1.5e3" passes as sign, two mantissa digits
// and one exponent digit, and gives 1500; "0x10" stops at the x and is bad.
Reading readDecimal(std::string_view text, double& value) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, while "." and "inf" have
  // none.
  if (mantissa == 0) return Reading::bad;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (digits() == 0) return Reading::bad;
  }
  if (i != text.size()) return Reading::bad;
  // std::from_chars accepts a leading minus but not a plus, so the plus is skipped.
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  const auto result = std::from_chars(first, text.data() + text.size(), value);
  // Beyond a double (1e999, 1e-999): outside every range either way.
  if (result.ec == std::errc::result_out_of_range) return Reading::beyond;
  return result.ec == std::errc() ? Reading::number : Reading::bad;
}

}  // namespace

std::string ConditionsOutsideRanges(const thermo::Conditions& conditions) {
  for (const ConditionOption& option : kConditionOptions) {
    const double value = conditions.*option.value;
    // Written as a negated "inside" test so that a NaN, which fails every comparison, counts as
    // outside.
    if (!(value >= option.lowest && value <= option.highest)) {
      // 1e308 prints as "1e+308" rather than as 309 digits. Zero also takes the shortest form,
      // which is "0".
      const bool plainly = std::fabs(value) >= 1e-6 && std::fabs(value) < 1e15;
      return std::string(option.name) + ": " + (plainly ? plain(value) : shortest(value)) + " " +
             option.unit + " is outside " + rangeText(option);
    }
  }
  return {};
}

void AddConditionOptions(CLI::App& command, ThermoOptions& options) {
  for (const ConditionOption& option : kConditionOptions) {
    command
        .add_option_function<std::string>(
            option.name,
            [&options, &option](const std::string& typed) {
              // The first failure wins; later conditions are neither stored nor reported.
              if (!options.conditionError.empty()) return;
              double value = 0;
              switch (readDecimal(typed, value)) {
                case Reading::number:
                  options.conditions.*option.value = value;
                  break;
                case Reading::beyond:
                  // No usable double exists here, so the range message is made now, from the text
                  // as typed.
                  options.conditionError = std::string(option.name) + ": " + typed + " " +
                                           option.unit + " is outside " + rangeText(option);
                  break;
                case Reading::bad:
                  options.conditionError =
                      std::string(option.name) + ": '" + typed + "' is not a decimal number";
                  break;
              }
            },
            std::string(option.help) + " in " + option.unit + ", " + rangeText(option))
        ->option_text("FLOAT=" + plain(options.conditions.*option.value));
  }
  options.threads = DefaultThreads();
  command
      .add_option("--threads", options.threads,
                  "Threads to compute rows on; rows keep the input order (default: every core)")
      ->check(CLI::Range(1u, 1024u));
  AddFormatOption(command, options.format);
}

std::string ConditionsJson(const thermo::Conditions& c) {
  const std::pair<const char*, double> values[] = {
      {"mv", c.monovalent},       {"dv", c.divalent},
      {"dntp", c.dntp},           {"dna", c.dna},
      {"dmso", c.dmso},           {"dmso_factor", c.dmsoFactor},
      {"formamide", c.formamide}, {"temp", c.temperature},
  };
  // A member without braces around it, to be placed inside a JSON object.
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
