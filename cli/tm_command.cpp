// velorn-calc tm: the duplex Tm of each sequence with its complement.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "cli/thermo_commands.h"
#include "core/numbers.h"
#include "core/thermo/duplex.h"

namespace velorn::cli {
namespace {

constexpr std::size_t kShortestDuplex = 2;

// tm_min and tm_max came last, after the columns scripts already read by position.
const std::vector<std::string> kTmColumns = {"name", "seq", "len",    "tm",    "dh",
                                             "ds",   "dg",  "tm_min", "tm_max"};

// Copies n bytes, at most 32, with no call: two overlapping moves of a
// power of two. `to` has room for 32 bytes; nothing past from + n is read.
[[gnu::always_inline]] inline void copyShort(char* to, const char* from, std::size_t n) {
  if (n >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// The TSV row of a record typed as plain upper-case bases, the common case,
// written straight into the output: the bytes TmRow's fields give through
// the table writer, with no field of its own and no copy. False for any
// other record, and for figures the row checks must see (not finite, or a Tm
// that might print below absolute zero).
bool writePlainTmRow(const thermo::DuplexModel& model, const InputRecord& record, RowBuffer& out) {
  const std::string_view text = record.text;
  if (text.size() < kShortestDuplex) return false;
  thermo::DuplexResult r;
  if (!model.tryTm(text, r)) return false;  // not plain upper-case A/C/G/T
  if (!(std::isfinite(r.tm) && std::isfinite(r.dh) && std::isfinite(r.ds) && std::isfinite(r.dg)) ||
      r.tm < -273) {
    return false;
  }
  const std::size_t n = text.size();
  // Room for the name, the text (32 bytes at least) and the figures, each
  // well under kMaxFixedLength (finite), the Tm written three times.
  char* p =
      out.reserve(record.name.size() + 1 + std::max<std::size_t>(n, 32) + 8 * kMaxFixedLength);
  // A tab or line break inside the name would shift the columns.
  for (char c : record.name) *p++ = (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  *p++ = '\t';
  if (n <= 32) {
    copyShort(p, text.data(), n);
  } else {
    std::memcpy(p, text.data(), n);
  }
  p += n;
  *p++ = '\t';
  p = WriteLengthInline(p, n);
  *p++ = '\t';
  char* const tm = p;
  p = WriteTwoDecimalsInline(p, r.tm);
  const auto tmLength = static_cast<std::size_t>(p - tm);
  for (const double figure : {r.dh, r.ds, r.dg}) {
    *p++ = '\t';
    p = WriteTwoDecimalsInline(p, figure);
  }
  for (int copy = 0; copy < 2; ++copy) {
    *p++ = '\t';
    // A Tm's text is short: sixteen bytes copied at once (the row has room).
    if (tmLength <= 16) {
      std::memcpy(p, tm, 16);
    } else {
      std::memmove(p, tm, tmLength);
    }
    p += tmLength;
  }
  *p++ = '\n';
  out.commit(p);
  return true;
}

}  // namespace

void AddDuplexModelOptions(CLI::App& command, TmOptions& options) {
  command
      .add_option_function<std::string>(
          "--table",
          [&options](const std::string& name) {
            if (!thermo::ParseNnTable(name, options.table)) {
              throw CLI::ValidationError(
                  "--table", "'" + name + "' is not santalucia, santalucia2004 or breslauer");
            }
          },
          "Nearest-neighbour table: SantaLucia 1998, SantaLucia & Hicks 2004 or Breslauer 1986")
      ->option_text("santalucia|santalucia2004|breslauer=santalucia");
}

CLI::App* AddTmCommand(CLI::App& app, TmOptions& options) {
  CLI::App* command = app.add_subcommand(
      "tm",
      "Duplex Tm of each SEQUENCE with its complement (nearest-neighbour model), else of each "
      "line of standard input (or FASTA record). Columns: name seq len tm dh ds dg tm_min tm_max "
      "(tm in degrees C, dh kcal/mol, ds cal/(K mol), dg kcal/mol at --temp). A degenerate "
      "SEQUENCE (IUPAC letters) leaves tm dh ds dg empty and gives in tm_min and tm_max the "
      "lowest and highest Tm of the plain sequences it stands for, found by enumerating them "
      "(at most 1048576 = 4^10); for a plain one both equal tm.");
  AddConditionOptions(*command, options);
  AddDuplexModelOptions(*command, options);
  command
      ->add_option_function<std::string>(
          "--salt-correction",
          [&options](const std::string& name) {
            if (!thermo::ParseSaltCorrection(name, options.correction)) {
              throw CLI::ValidationError(
                  "--salt-correction", "'" + name + "' is not santalucia, schildkraut or owczarzy");
            }
          },
          "Salt correction: SantaLucia 1998, Schildkraut & Lifson 1965 or Owczarzy 2004 (with "
          "Mg2+: Owczarzy 2008 eq. 16)")
      ->option_text("santalucia|schildkraut|owczarzy=santalucia");
  command->add_option("SEQUENCE", options.sequences, "Sequences (A, C, G, T, U, IUPAC letters)");
  return command;
}

bool ReadDegenerateBases(std::string_view typed, std::string& bases, std::string& error) {
  thermo::SequenceError bad;
  if (!thermo::ReadIupacSequence(typed, bases, bad)) {
    error = std::move(bad.message);
    return false;
  }
  if (bases.size() < kShortestDuplex) {
    error = "a duplex needs at least " + FormatInteger(kShortestDuplex) + " bases, this has " +
            FormatInteger(bases.size());
    return false;
  }
  return true;
}

bool IsPlain(std::string_view bases) {
  for (char b : bases) {
    if (b != 'A' && b != 'C' && b != 'G' && b != 'T') return false;
  }
  return true;
}

bool AppendTmRange(std::string_view bases, const thermo::DuplexModel& model, std::string& tmMin,
                   std::string& tmMax, std::string& error) {
  const std::optional<thermo::DuplexRange> range = thermo::DuplexTmRange(bases, model);
  if (!range) {
    const std::uint64_t count = thermo::DuplexVariantCount(bases);
    error = "too degenerate: " +
            (count == UINT64_MAX ? std::string("more than 10^19") : FormatInteger(count)) +
            " plain sequences; a Tm range is computed for at most " +
            FormatInteger(thermo::kMaxDuplexVariants);
    return false;
  }
  AppendFixed(tmMin, range->minimum, 2);
  AppendFixed(tmMax, range->maximum, 2);
  return true;
}

bool TmRow(const TmOptions& options, const InputRecord& record, std::vector<std::string>& fields,
           std::string& error) {
  const thermo::DuplexModel model(options.conditions, options.table, options.correction);
  return TmRow(options, model, record, fields, error);
}

bool TmRow(const TmOptions&, const thermo::DuplexModel& model, const InputRecord& record,
           std::vector<std::string>& fields, std::string& error) {
  // Every field is rewritten in place: a stream of rows does not allocate.
  fields.resize(kTmColumns.size());
  std::string& bases = fields[1];
  if (!ReadDegenerateBases(record.text, bases, error)) return false;
  fields[0].assign(record.name);
  for (std::size_t i = 2; i < fields.size(); ++i) fields[i].clear();
  AppendInteger(fields[2], bases.size());
  if (!IsPlain(bases)) return AppendTmRange(bases, model, fields[7], fields[8], error);
  const thermo::DuplexResult r = model.tm(bases);
  AppendFixed(fields[3], r.tm, 2);
  AppendFixed(fields[4], r.dh, 2);
  AppendFixed(fields[5], r.ds, 2);
  AppendFixed(fields[6], r.dg, 2);
  fields[7] = fields[3];
  fields[8] = fields[3];
  return true;
}

int RunTm(const TmOptions& options, int inputFd, std::FILE* out, std::FILE* err) {
  if (!ConditionsUsable(options, err)) return 1;
  TableLayout layout =
      ThermoTableLayout(options, kTmColumns,
                        ",\"table\":\"" + std::string(thermo::NnTableName(options.table)) +
                            "\",\"salt_correction\":\"" +
                            std::string(thermo::SaltCorrectionName(options.correction)) + "\"");
  const thermo::DuplexModel model(options.conditions, options.table, options.correction);
  layout.tsvRow = [&model](const InputRecord& record, RowBuffer& rows) {
    return writePlainTmRow(model, record, rows);
  };
  return RunRows(options.sequences, inputFd, out, err, layout,
                 [&options, &model](const InputRecord& record, std::vector<std::string>& fields,
                                    std::string& error) {
                   return TmRow(options, model, record, fields, error);
                 });
}

}  // namespace velorn::cli
