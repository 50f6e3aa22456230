/*
 * Turns the fields and template into a Boulder-IO record, runs such a record, and lays the
 * resulting pairs out as table lines. RecordText writes the text that RunRecord parses, designs
 * and formats; PairRows then flattens the design result into rows. TsvLines and CsvLines print
 * those rows from one shared list of titles and one shared list of cells, which must stay in the
 * same column order. No state is kept between calls.
 */
#include "ui/design/design_record.h"

#include <algorithm>
#include <charconv>

#include "core/csv.h"
#include "core/numbers.h"

namespace velorn::design_window {
namespace {

// The shortest text that reads back as the same double ("50", "1.5").
std::string number(double value) {
  char buffer[64];
  // With no format given, to_chars picks the shortest exact text, at most 24 characters for a
  // double, so the buffer cannot run out. It writes no terminating zero; the length comes from
  // end.ptr.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr);
}

// The value is written as it stands, so a line break inside it would begin another line of the
// record.
void tag(std::string& out, const char* name, const std::string& value) {
  out += name;
  out += '=';
  out += value;
  out += '\n';
}

// Intervals {10, 5} and {40, 20} give "10,5 40,20". An empty list gives empty text, and RecordText
// then leaves the whole tag out.
std::string intervals(const std::vector<design::Interval>& list) {
  std::string text;
  for (const design::Interval& interval : list) {
    if (!text.empty()) text += ' ';
    text += std::to_string(interval.start) + ',' + std::to_string(interval.length);
  }
  return text;
}

// primer3's PRIMER_SALT_CORRECTIONS codes.
const char* saltCode(thermo::SaltCorrection correction) {
  switch (correction) {
    case thermo::SaltCorrection::schildkraut:
      return "0";
    case thermo::SaltCorrection::santalucia:
      return "1";
    case thermo::SaltCorrection::owczarzy:
      return "2";
  }
  // Reached only by a value that is none of the enumerators; it gets the same code as santalucia.
  return "1";
}

// Called once with "PRIMER_" and, when a probe is picked, again with "PRIMER_INTERNAL_", so both
// sets of tags come from the same values.
void conditions(std::string& out, const char* prefix, const thermo::Conditions& c) {
  const auto put = [&](const char* name, double value) {
    const std::string full = std::string(prefix) + name;
    tag(out, full.c_str(), number(value));
  };
  put("SALT_MONOVALENT", c.monovalent);
  put("SALT_DIVALENT", c.divalent);
  put("DNTP_CONC", c.dntp);
  put("DNA_CONC", c.dna);
  // Only when used, so that the record stays readable by older peers.
  if (c.dmso != 0) {
    // The factor travels only with a concentration: at 0 a changed dmsoFactor leaves no trace in
    // the record.
    put("DMSO_CONC", c.dmso);
    put("DMSO_FACTOR", c.dmsoFactor);
  }
  if (c.formamide != 0) put("FORMAMIDE_CONC", c.formamide);
}

// The prefix completes each name: "PRIMER_" and a sizeMin of 18 give "PRIMER_MIN_SIZE=18". Sizes
// are whole numbers; Tm and GC go through number(), so 57.5 keeps its fraction.
void oligoLimits(std::string& out, const char* prefix, const DesignFields& f) {
  const auto put = [&](const char* name, const std::string& value) {
    const std::string full = std::string(prefix) + name;
    tag(out, full.c_str(), value);
  };
  put("MIN_SIZE", std::to_string(f.sizeMin));
  put("OPT_SIZE", std::to_string(f.sizeOpt));
  put("MAX_SIZE", std::to_string(f.sizeMax));
  put("MIN_TM", number(f.tmMin));
  put("OPT_TM", number(f.tmOpt));
  put("MAX_TM", number(f.tmMax));
  put("MIN_GC", number(f.gcMin));
  put("OPT_GC_PERCENT", number(f.gcOpt));
  put("MAX_GC", number(f.gcMax));
}

}  // namespace

// Mirrors the PRIMER_TM_FORMULA choice in RecordText, where every table but breslauer1986 is
// written as "1". A table added to the enumeration needs a look at both places.
bool TableIsKept(const primer_check::ThermoSettings& conditions) {
  return conditions.table != thermo::NnTable::santaluciaHicks2004;
}

std::string Fixed2(double value) {
  return FormatFixed(value, 2);
}

// The id, targets and excluded stretches appear only when there are some; the template line is
// written even for empty bases.
std::string RecordText(const DesignFields& f, const DesignTemplate& templ) {
  std::string out;
  if (!templ.id.empty()) tag(out, "SEQUENCE_ID", templ.id);
  tag(out, "SEQUENCE_TEMPLATE", templ.bases);
  if (!templ.targets.empty()) tag(out, "SEQUENCE_TARGET", intervals(templ.targets));
  if (!templ.excluded.empty()) tag(out, "SEQUENCE_EXCLUDED_REGION", intervals(templ.excluded));
  tag(out, "PRIMER_TASK", "generic");
  tag(out, "PRIMER_PICK_LEFT_PRIMER", "1");
  tag(out, "PRIMER_PICK_RIGHT_PRIMER", "1");
  tag(out, "PRIMER_PICK_INTERNAL_OLIGO", f.pickInternal ? "1" : "0");
  tag(out, "PRIMER_NUM_RETURN", std::to_string(f.pairs));
  tag(out, "PRIMER_PRODUCT_SIZE_RANGE",
      std::to_string(f.productMin) + '-' + std::to_string(f.productMax));
  oligoLimits(out, "PRIMER_", f);
  tag(out, "PRIMER_TM_FORMULA", f.conditions.table == thermo::NnTable::breslauer1986 ? "0" : "1");
  tag(out, "PRIMER_SALT_CORRECTIONS", saltCode(f.conditions.saltCorrection));
  conditions(out, "PRIMER_", f.conditions.conditions);
  if (f.pickInternal) {
    // The probe anneals in the same tube: the same buffer and limits.
    oligoLimits(out, "PRIMER_INTERNAL_", f);
    conditions(out, "PRIMER_INTERNAL_", f.conditions.conditions);
  }
  out += "=\n";
  return out;
}

// Problems found while applying the record come first in the errors and warnings, followed by
// those of the design itself.
DesignOutcome RunRecord(const std::string& recordText) {
  DesignOutcome outcome;
  const std::vector<io::BoulderRecord> records = io::ReadBoulderRecords(recordText);
  // No record, or two and more, ends the run here with that one error and an empty output.
  if (records.size() != 1) {
    outcome.errors.push_back("Not one record");
    return outcome;
  }
  // A new state for each run, so no setting carries over from an earlier record.
  io::BoulderState state;
  const io::BoulderTask task = io::ApplyBoulderRecord(records.front(), state);
  // A record with errors is not designed; the result then stays as it was constructed, and the
  // writer below still receives it together with the task's errors.
  if (task.errors.empty()) outcome.result = design::Design(state.settings, task.request);
  outcome.settings = state.settings;
  outcome.errors = task.errors;
  outcome.errors.insert(outcome.errors.end(), outcome.result.errors.begin(),
                        outcome.result.errors.end());
  outcome.warnings = task.warnings;
  outcome.warnings.insert(outcome.warnings.end(), outcome.result.warnings.begin(),
                          outcome.result.warnings.end());
  outcome.output = io::FormatBoulderOutput(records.front(), state.settings, task, outcome.result);
  return outcome;
}

// Rows keep the order of result.pairs, and the rank is just the place in it, counted from 1.
std::vector<PairRow> PairRows(const design::Result& result) {
  std::vector<PairRow> rows;
  int rank = 0;
  for (const design::Pair& pair : result.pairs) {
    PairRow row;
    row.rank = ++rank;
    row.penalty = pair.penalty;
    row.productSize = pair.productSize;
    struct Worst {
      const char* what;
      double tm;
    };
    std::vector<Worst> structures;
    const auto fill = [&](PairRow::Oligo& into, const std::vector<design::Oligo>& list, int index,
                          const char* name) {
      // An index outside the list, such as a negative one, means the pair lacks this oligo: it
      // stays not present and adds no structures to compare.
      if (index < 0 || index >= static_cast<int>(list.size())) return;
      const design::Oligo& o = list[static_cast<std::size_t>(index)];
      into.present = true;
      into.sequence = o.sequence;
      // A start of 99 and a length of 20 become positions 100 to 119.
      into.first = o.start + 1;
      into.last = o.start + o.length;
      into.tm = o.tm;
      into.gc = o.gc;
      // Three entries for each oligo, in the order of `kinds` below. The word is chosen by i % 3,
      // so adding or reordering one here without the other would mislabel the structure.
      structures.push_back({name, o.hairpin});
      structures.push_back({name, o.selfAny});
      structures.push_back({name, o.selfEnd});
    };
    fill(row.left, result.left, pair.left, "left");
    fill(row.right, result.right, pair.right, "right");
    fill(row.internal, result.internal, pair.internal, "internal");
    // Which structure of which oligo: the words come with the list's order.
    static const char* const kinds[] = {"hairpin", "self-dimer", "3' self-dimer"};
    std::string worst = "none";
    double worstTm = 0;
    for (std::size_t i = 0; i < structures.size(); ++i) {
      // Strictly greater from 0: a Tm of 0 or less never counts, and on a tie the earlier
      // structure keeps its place. With left and right present, entry 4 is the right oligo's, and
      // 4 % 3 = 1 makes it "right self-dimer".
      if (structures[i].tm > worstTm) {
        worstTm = structures[i].tm;
        worst = std::string(structures[i].what) + ' ' + kinds[i % 3];
      }
    }
    if (pair.complAny > worstTm) {
      worstTm = pair.complAny;
      worst = "pair dimer";
    }
    if (pair.complEnd > worstTm) {
      worstTm = pair.complEnd;
      worst = "pair 3' dimer";
    }
    row.worstTm = worstTm;
    // The literal is split before "C" because C is a hex digit and would be read as part of the
    // \xB0 escape; the column titles do the same. "none" gets no figure.
    row.worst = worstTm > 0 ? worst + ' ' + Fixed2(worstTm) +
                                  " \xC2\xB0"
                                  "C"
                            : worst;
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

// The kind matters to the CSV writer only; the tab-separated lines use just the text.
struct Cell {
  std::string text;
  CsvField kind;
};

// Twelve titles, or sixteen with the internal oligo, in the order in which cells() fills them.
std::vector<std::string> header(bool internal) {
  std::vector<std::string> h = {"Rank",
                                "Penalty",
                                "Left primer",
                                "Left position",
                                "Left Tm \xC2\xB0"
                                "C",
                                "Left GC %",
                                "Right primer",
                                "Right position",
                                "Right Tm \xC2\xB0"
                                "C",
                                "Right GC %"};
  if (internal) {
    for (const char* name : {"Internal oligo", "Internal position",
                             "Internal Tm \xC2\xB0"
                             "C",
                             "Internal GC %"}) {
      h.push_back(name);
    }
  }
  h.push_back("Product size");
  h.push_back("Worst structure");
  return h;
}

// An oligo that is not present still yields its four cells, left empty, so the columns after it do
// not shift under the wrong titles.
std::vector<Cell> cells(const PairRow& row, bool internal) {
  std::vector<Cell> c;
  c.push_back({std::to_string(row.rank), CsvField::figure});
  c.push_back({FormatFixed(row.penalty, 3), CsvField::figure});
  const auto oligo = [&](const PairRow::Oligo& o) {
    c.push_back({o.sequence, CsvField::text});
    c.push_back({o.present ? std::to_string(o.first) + "-" + std::to_string(o.last) : "",
                 CsvField::figure});
    c.push_back({o.present ? Fixed2(o.tm) : "", CsvField::figure});
    c.push_back({o.present ? Fixed2(o.gc) : "", CsvField::figure});
  };
  oligo(row.left);
  oligo(row.right);
  if (internal) oligo(row.internal);
  c.push_back({std::to_string(row.productSize), CsvField::figure});
  c.push_back({row.worst, CsvField::figure});
  return c;
}

}  // namespace

// Cells are joined without quoting, and the lines carry no line end. With no rows the heading is
// the only line.
std::vector<std::string> TsvLines(const std::vector<PairRow>& rows, bool internal) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& title : header(internal)) {
    if (!line.empty()) line += '\t';
    line += title;
  }
  lines.push_back(line);
  for (const PairRow& row : rows) {
    line.clear();
    // A flag, not a test for an empty line, so that the tab would be kept even after an empty
    // first cell.
    bool first = true;
    for (const Cell& cell : cells(row, internal)) {
      if (!first) line += '\t';
      first = false;
      line += cell.text;
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> CsvLines(const std::vector<PairRow>& rows, bool internal) {
  std::vector<std::string> lines;
  std::string line;
  bool first = true;
  for (const std::string& title : header(internal)) {
    if (!first) line += ',';
    first = false;
    AppendCsvField(line, title, CsvField::text);
  }
  lines.push_back(line);
  for (const PairRow& row : rows) {
    line.clear();
    // The heading has left the flag false; without this reset each row would begin with a comma.
    first = true;
    for (const Cell& cell : cells(row, internal)) {
      if (!first) line += ',';
      first = false;
      AppendCsvField(line, cell.text, cell.kind);
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace velorn::design_window
