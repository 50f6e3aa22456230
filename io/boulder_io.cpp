/*
 * Turns Boulder-IO text into design requests and formats the answers. RunBoulder splits the text
 * with ReadBoulderRecords, hands each record to ApplyBoulderRecord, calls design::Design when that
 * gave no errors, and passes everything to FormatBoulderOutput. One BoulderState lives through the
 * whole run, so records must be applied in input order. Tags without a branch of their own go
 * through Tags(), a table from tag name to a Setter that parses the value and stores it in a
 * Settings field. Positions are shifted by firstBaseIndex on the way in and back on the way out.
 */
#include "io/boulder_io.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <type_traits>

#include "core/thermo/conditions.h"

namespace velorn::io {
namespace {

using design::Interval;
using design::Oligo;
using design::OligoSettings;
using design::Settings;

// ---- values -------------------------------------------------------------

bool ParseInt(const std::string& v, int& out) {
  const char* b = v.c_str();
  char* end = nullptr;
  // strtol reports overflow through errno but does not clear it on success, so a leftover ERANGE
  // would reject a good number.
  errno = 0;
  const long x = std::strtol(b, &end, 10);
  while (end && (*end == ' ' || *end == '\t' || *end == '\r')) ++end;
  // The whole value must be one number: "12 " passes, while "12x" and an empty value fail. The
  // limit of 2^30 either way keeps the cast to int below exact.
  if (end == b || *end != '\0' || errno == ERANGE || x < -(1L << 30) || x > (1L << 30)) {
    return false;
  }
  // Reached only after the checks, so a refused value leaves `out`, often a live setting, as it
  // was.
  out = static_cast<int>(x);
  return true;
}

bool ParseDouble(const std::string& v, double& out) {
  const char* b = v.c_str();
  char* end = nullptr;
  errno = 0;
  const double x = std::strtod(b, &end);
  while (end && (*end == ' ' || *end == '\t' || *end == '\r')) ++end;
  // x == x is false only for NaN, which strtod accepts as the text "nan"; a NaN limit would make
  // every later comparison with it false.
  if (end == b || *end != '\0' || errno == ERANGE || !(x == x)) return false;
  out = x;
  return true;
}

// "s,l s,l ..." (primer3 also accepts blanks around the comma-separated pairs).
bool ParseIntervals(const std::string& v, int firstBase, std::vector<Interval>& out) {
  // An empty or blank value is valid and leaves an empty list. On failure the pairs read before
  // the bad one stay in `out`; the caller then records an error, and the record is not designed.
  out.clear();
  std::size_t i = 0;
  const auto skip = [&] {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\r')) ++i;
  };
  while (true) {
    skip();
    if (i >= v.size()) return true;
    char* end = nullptr;
    const long s = std::strtol(v.c_str() + i, &end, 10);
    if (end == v.c_str() + i) return false;
    i = static_cast<std::size_t>(end - v.c_str());
    skip();
    if (i >= v.size() || v[i] != ',') return false;
    ++i;
    // No skip() is needed after the comma, because strtol passes over leading blanks itself.
    const long l = std::strtol(v.c_str() + i, &end, 10);
    if (end == v.c_str() + i) return false;
    i = static_cast<std::size_t>(end - v.c_str());
    // strtol clamps a number too big for long to LONG_MIN or LONG_MAX, and both lie outside these
    // limits, so errno need not be read here.
    if (s < -(1L << 30) || s > (1L << 30) || l < -(1L << 30) || l > (1L << 30)) return false;
    // Only the start is shifted to count from zero. With firstBase 1, "10,5 20,3" gives {9,5} and
    // {19,3}.
    out.push_back({static_cast<int>(s) - firstBase, static_cast<int>(l)});
  }
}

// Tells two kinds of bad value apart, since they get different messages: text that is not a list
// of ranges returns false, while well-formed ranges with impossible bounds return true with
// `illegal` set.
bool ParseSizeRanges(const std::string& v, std::vector<design::SizeRange>& out, bool& illegal) {
  out.clear();
  illegal = false;
  std::size_t i = 0;
  while (true) {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\r')) ++i;
    // Unlike ParseIntervals, an empty value fails here: at least one range is required.
    if (i >= v.size()) return !out.empty();
    char* end = nullptr;
    const long a = std::strtol(v.c_str() + i, &end, 10);
    if (end == v.c_str() + i) return false;
    i = static_cast<std::size_t>(end - v.c_str());
    // The dash must follow the first number directly, so "100-200 250-300" is read as two ranges,
    // but "100 -200" fails.
    if (i >= v.size() || v[i] != '-') return false;
    ++i;
    const long b = std::strtol(v.c_str() + i, &end, 10);
    if (end == v.c_str() + i) return false;
    i = static_cast<std::size_t>(end - v.c_str());
    // Parsing goes on after a bad range, so a later syntax error still returns false and wins over
    // `illegal`. "200-100" is illegal because b < a; "-5-10" is illegal because a is -5. The
    // caller must drop the list when the flag is set, as the casts below may then not preserve the
    // numbers.
    if (a < 0 || b < a || b > (1L << 30)) illegal = true;
    out.push_back({static_cast<int>(a), static_cast<int>(b)});
  }
}

// ---- the tag table --------------------------------------------------------

using Setter = std::function<bool(Settings&, const std::string&)>;

// The setter captures a pointer to member, not an object, so one shared table can fill whichever
// Settings it is called with.
Setter Int(int Settings::*field) {
  return [field](Settings& s, const std::string& v) { return ParseInt(v, s.*field); };
}
Setter Real(double Settings::*field) {
  return [field](Settings& s, const std::string& v) { return ParseDouble(v, s.*field); };
}
Setter Flag(bool Settings::*field) {
  return [field](Settings& s, const std::string& v) {
    // Parsed into a local first, so that a bad value leaves the flag alone. Zero is false and any
    // other integer, such as 2 or -1, is true.
    int x = 0;
    if (!ParseInt(v, x)) return false;
    s.*field = x != 0;
    return true;
  };
}
// Serves both the int and the double fields of OligoSettings. `internal` is fixed when the table
// is built and picks the internal oligo's settings or the primers' at each call.
template <class T>
Setter Oligo2(T OligoSettings::*field, bool internal) {
  return [field, internal](Settings& s, const std::string& v) {
    OligoSettings& o = internal ? s.internal : s.primer;
    // The choice must be made at compile time: both parsers take their output by reference, and an
    // int field cannot bind to double& nor a double field to int&.
    if constexpr (std::is_same_v<T, int>) {
      return ParseInt(v, o.*field);
    } else {
      return ParseDouble(v, o.*field);
    }
  };
}
// Reaches one level deeper than Oligo2, into the `conditions` member of the chosen oligo settings;
// Weight does the same for `weights`.
Setter Condition(double velorn::thermo::Conditions::*field, bool internal) {
  return [field, internal](Settings& s, const std::string& v) {
    return ParseDouble(v, (internal ? s.internal : s.primer).conditions.*field);
  };
}
Setter Weight(double OligoSettings::Weights::*field, bool internal) {
  return [field, internal](Settings& s, const std::string& v) {
    return ParseDouble(v, (internal ? s.internal : s.primer).weights.*field);
  };
}
Setter PairWeight(double Settings::PairWeights::*field) {
  return
      [field](Settings& s, const std::string& v) { return ParseDouble(v, s.pairWeights.*field); };
}
// Recognised tags that have no effect in the thermodynamic alignment mode
// (the only one this program has): the value is checked, then kept nowhere.
Setter Inert() {
  return [](Settings&, const std::string& v) {
    // The parsed number is dropped, but text that is no number still makes the record fail with an
    // "Illegal ... value" error.
    double x = 0;
    return ParseDouble(v, x);
  };
}

const std::map<std::string, Setter>& Tags() {
  // Built on the first call by a lambda invoked at once, then kept const for the life of the
  // program. A new plain setting needs just a line here; a tag that needs its own range check or
  // message belongs in ApplyBoulderRecord, whose named branches are tried before this table.
  static const std::map<std::string, Setter> tags = [] {
    std::map<std::string, Setter> t;
    using O = OligoSettings;
    using W = OligoSettings::Weights;
    using C = velorn::thermo::Conditions;
    using P = Settings::PairWeights;
    t["PRIMER_PICK_LEFT_PRIMER"] = Flag(&Settings::pickLeft);
    t["PRIMER_PICK_RIGHT_PRIMER"] = Flag(&Settings::pickRight);
    t["PRIMER_PICK_INTERNAL_OLIGO"] = Flag(&Settings::pickInternal);
    t["PRIMER_NUM_RETURN"] = Int(&Settings::numReturn);
    t["PRIMER_PRODUCT_OPT_SIZE"] = Int(&Settings::productOptSize);
    t["PRIMER_PRODUCT_MIN_TM"] = Real(&Settings::productMinTm);
    t["PRIMER_PRODUCT_OPT_TM"] = Real(&Settings::productOptTm);
    t["PRIMER_PRODUCT_MAX_TM"] = Real(&Settings::productMaxTm);
    t["PRIMER_GC_CLAMP"] = Int(&Settings::gcClamp);
    t["PRIMER_MAX_END_GC"] = Int(&Settings::maxEndGc);
    t["PRIMER_MAX_END_STABILITY"] = Real(&Settings::maxEndStability);
    t["PRIMER_PAIR_MAX_DIFF_TM"] = Real(&Settings::pairMaxDiffTm);
    t["PRIMER_PAIR_MAX_COMPL_ANY_TH"] = Real(&Settings::pairMaxComplAnyTh);
    t["PRIMER_PAIR_MAX_COMPL_END_TH"] = Real(&Settings::pairMaxComplEndTh);
    t["PRIMER_EXPLAIN_FLAG"] = Flag(&Settings::explain);
    t["PRIMER_FIRST_BASE_INDEX"] = Int(&Settings::firstBaseIndex);
    t["PRIMER_LIBERAL_BASE"] = Flag(&Settings::liberalBase);
    t["PRIMER_THERMODYNAMIC_TEMPLATE_ALIGNMENT"] = Flag(&Settings::templateAlignment);
    t["PRIMER_MAX_TEMPLATE_MISPRIMING_TH"] = Real(&Settings::maxTemplateMisprimingTh);
    t["PRIMER_PAIR_MAX_TEMPLATE_MISPRIMING_TH"] = Real(&Settings::pairMaxTemplateMisprimingTh);
    // Registers each tag below twice, under two prefixes: "PRIMER_MIN_SIZE" sets s.primer.minSize
    // and "PRIMER_INTERNAL_MIN_SIZE" sets s.internal.minSize.
    for (bool internal : {false, true}) {
      const std::string p = internal ? "PRIMER_INTERNAL_" : "PRIMER_";
      t[p + "MIN_SIZE"] = Oligo2(&O::minSize, internal);
      t[p + "OPT_SIZE"] = Oligo2(&O::optSize, internal);
      t[p + "MAX_SIZE"] = Oligo2(&O::maxSize, internal);
      t[p + "MIN_TM"] = Oligo2(&O::minTm, internal);
      t[p + "OPT_TM"] = Oligo2(&O::optTm, internal);
      t[p + "MAX_TM"] = Oligo2(&O::maxTm, internal);
      t[p + "MIN_GC"] = Oligo2(&O::minGc, internal);
      t[p + "OPT_GC_PERCENT"] = Oligo2(&O::optGc, internal);
      t[p + "MAX_GC"] = Oligo2(&O::maxGc, internal);
      t[p + "MAX_POLY_X"] = Oligo2(&O::maxPolyX, internal);
      t[p + "MAX_NS_ACCEPTED"] = Oligo2(&O::maxNs, internal);
      t[p + "MAX_SELF_ANY_TH"] = Oligo2(&O::maxSelfAnyTh, internal);
      t[p + "MAX_SELF_END_TH"] = Oligo2(&O::maxSelfEndTh, internal);
      t[p + "MAX_HAIRPIN_TH"] = Oligo2(&O::maxHairpinTh, internal);
      t[p + "SALT_MONOVALENT"] = Condition(&C::monovalent, internal);
      t[p + "SALT_DIVALENT"] = Condition(&C::divalent, internal);
      t[p + "DNTP_CONC"] = Condition(&C::dntp, internal);
      t[p + "DNA_CONC"] = Condition(&C::dna, internal);
      t[p + "DMSO_CONC"] = Condition(&C::dmso, internal);
      t[p + "DMSO_FACTOR"] = Condition(&C::dmsoFactor, internal);
      t[p + "FORMAMIDE_CONC"] = Condition(&C::formamide, internal);
      // In weight tags the "WT_" comes after "INTERNAL_", so the prefix is spelled out:
      // "PRIMER_WT_TM_GT" beside "PRIMER_INTERNAL_WT_TM_GT".
      const std::string w = internal ? "PRIMER_INTERNAL_WT_" : "PRIMER_WT_";
      t[w + "TM_GT"] = Weight(&W::tmGt, internal);
      t[w + "TM_LT"] = Weight(&W::tmLt, internal);
      t[w + "SIZE_GT"] = Weight(&W::sizeGt, internal);
      t[w + "SIZE_LT"] = Weight(&W::sizeLt, internal);
      t[w + "GC_PERCENT_GT"] = Weight(&W::gcGt, internal);
      t[w + "GC_PERCENT_LT"] = Weight(&W::gcLt, internal);
      t[w + "SELF_ANY_TH"] = Weight(&W::selfAnyTh, internal);
      t[w + "SELF_END_TH"] = Weight(&W::selfEndTh, internal);
      t[w + "HAIRPIN_TH"] = Weight(&W::hairpinTh, internal);
      t[w + "NUM_NS"] = Weight(&W::numNs, internal);
      // Score-based (non-thermodynamic) alignment limits and weights.
      t[p + "MAX_SELF_ANY"] = Inert();
      t[p + "MAX_SELF_END"] = Inert();
      t[w + "SELF_ANY"] = Inert();
      t[w + "SELF_END"] = Inert();
    }
    // These two weights are registered for the primers alone, which is why they stand outside the
    // loop; their PRIMER_INTERNAL_ forms are reported as unsupported.
    t["PRIMER_WT_END_STABILITY"] = Weight(&W::endStability, false);
    t["PRIMER_WT_TEMPLATE_MISPRIMING_TH"] = Weight(&W::templateMisprimingTh, false);
    t["PRIMER_WT_POS_PENALTY"] = PairWeight(&P::positionPenalty);
    t["PRIMER_PAIR_WT_PR_PENALTY"] = PairWeight(&P::primerPenalty);
    t["PRIMER_PAIR_WT_IO_PENALTY"] = PairWeight(&P::internalPenalty);
    t["PRIMER_PAIR_WT_DIFF_TM"] = PairWeight(&P::diffTm);
    t["PRIMER_PAIR_WT_COMPL_ANY_TH"] = PairWeight(&P::complAnyTh);
    t["PRIMER_PAIR_WT_COMPL_END_TH"] = PairWeight(&P::complEndTh);
    t["PRIMER_PAIR_WT_TEMPLATE_MISPRIMING_TH"] = PairWeight(&P::templateMisprimingTh);
    t["PRIMER_PAIR_WT_PRODUCT_SIZE_LT"] = PairWeight(&P::productSizeLt);
    t["PRIMER_PAIR_WT_PRODUCT_SIZE_GT"] = PairWeight(&P::productSizeGt);
    t["PRIMER_PAIR_WT_PRODUCT_TM_LT"] = PairWeight(&P::productTmLt);
    t["PRIMER_PAIR_WT_PRODUCT_TM_GT"] = PairWeight(&P::productTmGt);
    t["PRIMER_PAIR_MAX_COMPL_ANY"] = Inert();
    t["PRIMER_PAIR_MAX_COMPL_END"] = Inert();
    t["PRIMER_PAIR_WT_COMPL_ANY"] = Inert();
    t["PRIMER_PAIR_WT_COMPL_END"] = Inert();
    return t;
  }();
  return tags;
}

bool ApplyTask(const std::string& v, Settings& s) {
  using design::Task;
  // The first three branches set the task and leave the pick flags as earlier tags or records put
  // them. The pick_* branches further down overwrite all three flags. Tags are applied in input
  // order, so after "pick_left_only" a later PRIMER_PICK_RIGHT_PRIMER=1 turns the right primer on
  // again, while the reverse order turns it off.
  if (v == "generic" || v == "pick_detection_primers") {
    s.task = Task::generic;
  } else if (v == "check_primers") {
    s.task = Task::checkPrimers;
  } else if (v == "pick_primer_list") {
    s.task = Task::pickPrimerList;
  } else if (v == "pick_pcr_primers") {
    s.task = Task::generic;
    s.pickLeft = s.pickRight = true;
    s.pickInternal = false;
  } else if (v == "pick_pcr_primers_and_hyb_probe") {
    s.task = Task::generic;
    s.pickLeft = s.pickRight = s.pickInternal = true;
  } else if (v == "pick_left_only") {
    s.task = Task::generic;
    s.pickLeft = true;
    s.pickRight = s.pickInternal = false;
  } else if (v == "pick_right_only") {
    s.task = Task::generic;
    s.pickRight = true;
    s.pickLeft = s.pickInternal = false;
  } else if (v == "pick_hyb_probe_only") {
    s.task = Task::generic;
    s.pickInternal = true;
    s.pickLeft = s.pickRight = false;
  } else {
    // Nothing has been changed at this point, so an unknown task leaves the previous one in force
    // for later records.
    return false;
  }
  return true;
}

std::string Upper(std::string v) {
  // toupper is undefined for negative values other than EOF, so a char above 0x7F must pass
  // through unsigned char first.
  for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return v;
}

// ---- output ---------------------------------------------------------------

void Line(std::string& out, const std::string& tag, const std::string& value) {
  out += tag;
  out += '=';
  out += value;
  out += '\n';
}

std::string Fixed(double v, int decimals) {
  char buffer[64];
  // snprintf stops at the buffer's end, so a text longer than 63 characters is cut, not overrun.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    // Text already in `out` shows that a separator is due: "a" and "b" give "a; b", with none at
    // either end.
    if (!out.empty()) out += "; ";
    out += p;
  }
  return out;
}

// One oligo of a result set with the word used for it in tags. A null `oligo` means the set has
// none of that kind, and its lines are left out.
struct Slot {
  const char* name;
  const Oligo* oligo;
};

// Writes the lines of result set `i`. `slots` must hold left, right and internal in that order,
// since the index lists below rely on it. `pair` is null when oligos are listed without pairing.
// The order of the calls is the order of the output, so moving one changes the format.
void WriteSet(std::string& out, int i, const design::Pair* pair, const Slot (&slots)[3],
              const Settings& s) {
  const std::string n = "_" + std::to_string(i);
  // For set 0, tag("LEFT", "_TM") gives "PRIMER_LEFT_0_TM", and an empty `rest` gives
  // "PRIMER_LEFT_0", the tag that carries the position.
  const auto tag = [&](const char* kind, const char* rest) {
    return std::string("PRIMER_") + kind + n + rest;
  };
  // Runs `f` on the slots in the given order, passing over empty ones, so a tag can have its own
  // order or leave out a kind.
  const auto each = [&](std::initializer_list<int> order, auto&& f) {
    for (int k : order) {
      if (slots[k].oligo) f(slots[k].name, *slots[k].oligo);
    }
  };
  if (pair) Line(out, tag("PAIR", "_PENALTY"), Fixed(pair->penalty, 6));
  each({0, 1, 2},
       [&](const char* k, const Oligo& o) { Line(out, tag(k, "_PENALTY"), Fixed(o.penalty, 6)); });
  each({0, 1, 2},
       [&](const char* k, const Oligo& o) { Line(out, tag(k, "_SEQUENCE"), o.sequence); });
  each({0, 1, 2}, [&](const char* k, const Oligo& o) {
    // Adding the base index undoes the shift made by ParseIntervals: with index 1, a position of 9
    // and a length of 20 are written as "10,20".
    Line(out, tag(k, ""),
         std::to_string(o.position() + s.firstBaseIndex) + "," + std::to_string(o.length));
  });
  each({0, 1, 2}, [&](const char* k, const Oligo& o) { Line(out, tag(k, "_TM"), Fixed(o.tm, 3)); });
  each({0, 1, 2},
       [&](const char* k, const Oligo& o) { Line(out, tag(k, "_GC_PERCENT"), Fixed(o.gc, 3)); });
  // The two self-complementarity tags put the internal oligo first, unlike the tags around them.
  each({2, 0, 1}, [&](const char* k, const Oligo& o) {
    Line(out, tag(k, "_SELF_ANY_TH"), Fixed(o.selfAny, 2));
  });
  each({2, 0, 1}, [&](const char* k, const Oligo& o) {
    Line(out, tag(k, "_SELF_END_TH"), Fixed(o.selfEnd, 2));
  });
  each({0, 1, 2}, [&](const char* k, const Oligo& o) {
    Line(out, tag(k, "_HAIRPIN_TH"), Fixed(o.hairpin, 2));
  });
  // Slot 2 is missing from this list and the next, so an internal oligo gets neither line.
  each({0, 1}, [&](const char* k, const Oligo& o) {
    Line(out, tag(k, "_END_STABILITY"), Fixed(o.endStability, 4));
  });
  each({0, 1}, [&](const char* k, const Oligo& o) {
    // A negative value means there is no figure to report, so no line is written; zero is a result
    // and is printed.
    if (o.templateMispriming >= 0) {
      Line(out, tag(k, "_TEMPLATE_MISPRIMING_TH"), Fixed(o.templateMispriming, 4));
    }
  });
  // The remaining lines describe the two primers together and have no meaning for a plain list.
  if (!pair) return;
  Line(out, tag("PAIR", "_COMPL_ANY_TH"), Fixed(pair->complAny, 2));
  Line(out, tag("PAIR", "_COMPL_END_TH"), Fixed(pair->complEnd, 2));
  Line(out, tag("PAIR", "_PRODUCT_SIZE"), std::to_string(pair->productSize));
  Line(out, tag("PAIR", "_PRODUCT_TM"), Fixed(pair->productTm, 1));
  if (pair->templateMispriming >= 0) {
    Line(out, tag("PAIR", "_TEMPLATE_MISPRIMING_TH"), Fixed(pair->templateMispriming, 2));
  }
}

}  // namespace

std::vector<BoulderRecord> ReadBoulderRecords(std::string_view text) {
  std::vector<BoulderRecord> records;
  BoulderRecord current;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    // The last line may lack its newline. It then runs to the end of the text, and `at` moves past
    // the size, which ends the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    at = end + 1;
    // Done before the test for "=", which a CR LF file would otherwise fail on every record. The
    // echoed lines therefore end in LF alone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A "=" with nothing before it still yields a record, an empty one, so it also gets an output
    // record.
    if (line == "=") {
      records.push_back(std::move(current));
      // Assigning a fresh record gives the moved-from object a known state again, with empty lists
      // and terminated = true.
      current = BoulderRecord{};
      continue;
    }
    if (line.empty()) continue;
    // Only the first '=' divides the line, so "A=b=c" gives the tag "A" with the value "b=c".
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      current.tags.emplace_back(line, std::string());
    } else {
      current.tags.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    // The move empties `line`, so it has to come after the tag and value have been copied out of
    // it.
    current.lines.push_back(std::move(line));
  }
  if (!current.lines.empty()) {
    current.terminated = false;
    records.push_back(std::move(current));
  }
  return records;
}

// Goes through the tags twice, first for the base index and then for the rest. A bad value adds an
// error and the loop goes on, so one output record can report several problems. Good PRIMER_*
// values go straight into `state` and stay for later records even if this record fails.
BoulderTask ApplyBoulderRecord(const BoulderRecord& record, BoulderState& state) {
  BoulderTask task;
  design::Request& r = task.request;
  Settings& s = state.settings;
  // The base index applies to this record's positions, so it is read first.
  for (const auto& [tag, value] : record.tags) {
    // A bad index is reported and the previous one stays in use. When the tag is repeated, the
    // last valid value holds for all positions of the record, including those on earlier lines.
    if (tag == "PRIMER_FIRST_BASE_INDEX" && !ParseInt(value, s.firstBaseIndex)) {
      task.errors.push_back("Illegal PRIMER_FIRST_BASE_INDEX value: " + value);
    }
  }
  std::vector<std::string> unsupported;
  for (const auto& entry : record.tags) {
    // Plain references: a lambda below captures them.
    const std::string& tag = entry.first;
    const std::string& value = entry.second;
    // Already handled by the first pass; going on to the table would report a bad value twice.
    if (tag == "PRIMER_FIRST_BASE_INDEX") continue;
    // ParseIntervals clears the list first, so when a tag is repeated within a record the last one
    // replaces the earlier ones instead of adding to them.
    const auto intervals = [&](std::vector<Interval>& into, const char* name) {
      if (!ParseIntervals(value, s.firstBaseIndex, into)) {
        task.errors.push_back(std::string("Error in ") + name + " input");
      }
    };
    if (tag == "SEQUENCE_ID") {
      r.id = value;
    } else if (tag == "SEQUENCE_TEMPLATE") {
      r.templ = value;
    } else if (tag == "SEQUENCE_TARGET") {
      intervals(r.targets, "SEQUENCE_TARGET");
    } else if (tag == "SEQUENCE_EXCLUDED_REGION") {
      intervals(r.excluded, "SEQUENCE_EXCLUDED_REGION");
    } else if (tag == "SEQUENCE_INTERNAL_EXCLUDED_REGION") {
      intervals(r.internalExcluded, "SEQUENCE_INTERNAL_EXCLUDED_REGION");
    } else if (tag == "SEQUENCE_INCLUDED_REGION") {
      std::vector<Interval> one;
      // Exactly one pair is needed. An empty value parses well but gives none, and "10,5 20,3"
      // gives two; both are refused. The local list keeps r.included untouched in those cases.
      if (!ParseIntervals(value, s.firstBaseIndex, one) || one.size() != 1) {
        task.errors.push_back("Illegal value for SEQUENCE_INCLUDED_REGION");
      } else {
        r.hasIncluded = true;
        r.included = one.front();
      }
    } else if (tag == "SEQUENCE_PRIMER") {
      r.leftPrimer = Upper(value);
    } else if (tag == "SEQUENCE_PRIMER_REVCOMP") {
      r.rightPrimer = Upper(value);
    } else if (tag == "SEQUENCE_INTERNAL_OLIGO") {
      r.internalOligo = Upper(value);
    } else if (tag == "PRIMER_TASK") {
      if (!ApplyTask(value, s)) task.errors.push_back("Unrecognized PRIMER_TASK");
    } else if (tag == "PRIMER_PRODUCT_SIZE_RANGE") {
      // Parsed into a local so that a bad value cannot damage s.productSizes, which later records
      // go on using.
      std::vector<design::SizeRange> ranges;
      bool illegal = false;
      if (!ParseSizeRanges(value, ranges, illegal)) {
        task.errors.push_back("Illegal PRIMER_PRODUCT_SIZE_RANGE value: " + value);
      } else if (illegal) {
        task.errors.push_back("Illegal element in PRIMER_PRODUCT_SIZE_RANGE");
      } else {
        s.productSizes = ranges;
      }
    } else if (tag == "PRIMER_TM_FORMULA") {
      int v = 0;
      if (!ParseInt(value, v) || v < 0 || v > 1) {
        task.errors.push_back("Illegal PRIMER_TM_FORMULA value: " + value);
      } else {
        s.tmTable = v == 0 ? velorn::thermo::NnTable::breslauer1986
                           : velorn::thermo::NnTable::santalucia1998;
      }
    } else if (tag == "PRIMER_SALT_CORRECTIONS") {
      int v = 0;
      if (!ParseInt(value, v) || v < 0 || v > 2) {
        task.errors.push_back("Illegal PRIMER_SALT_CORRECTIONS value: " + value);
      } else {
        using velorn::thermo::SaltCorrection;
        s.saltCorrection = v == 0   ? SaltCorrection::schildkraut
                           : v == 1 ? SaltCorrection::santalucia
                                    : SaltCorrection::owczarzy;
      }
    } else if (tag == "PRIMER_THERMODYNAMIC_OLIGO_ALIGNMENT") {
      int v = 1;
      if (!ParseInt(value, v)) {
        task.errors.push_back("Illegal " + tag + " value: " + value);
      } else if (v != 1) {
        // A number other than 1 is a warning, not an error: the record is still designed, with the
        // thermodynamic alignment. Text that is no number is an error.
        unsupported.push_back(tag + "=" + value + " (only the thermodynamic alignment, 1)");
      }
    } else if (tag == "P3_COMMENT") {
      // annotation only
    } else if (auto it = Tags().find(tag); it != Tags().end()) {
      // Calls the Setter stored for this tag, which writes into the persistent settings on
      // success.
      if (!it->second(s, value)) task.errors.push_back("Illegal " + tag + " value: " + value);
    } else {
      unsupported.push_back(tag);
    }
  }
  if (!unsupported.empty()) {
    task.warnings.push_back("Unsupported tags ignored: " + Join(unsupported));
  }
  // Settings read but not yet acted on: said in every record they reach.
  if (s.primer.maxNs > 0 || (s.pickInternal && s.internal.maxNs > 0)) {
    task.warnings.push_back("Oligos with N are not designed (PRIMER_MAX_NS_ACCEPTED above 0)");
  }
  // An unfinished record is not designed, as any error prevents that, but its settings have been
  // applied and its lines are still echoed.
  if (!record.terminated) task.errors.push_back("Final record not terminated by '='");
  return task;
}

std::string FormatBoulderOutput(const BoulderRecord& record, const Settings& s,
                                const BoulderTask& task, const design::Result& result) {
  std::string out;
  for (const std::string& line : record.lines) {
    out += line;
    out += '\n';
  }
  // Errors from reading the tags come before those from the design, in a copy because `task` is
  // const.
  std::vector<std::string> errors = task.errors;
  errors.insert(errors.end(), result.errors.begin(), result.errors.end());
  // An error replaces everything after the echo: warnings, counts and results are not written, but
  // the closing "=" is, so a reader stays in step with the records.
  if (!errors.empty()) {
    Line(out, "PRIMER_ERROR", Join(errors));
    out += "=\n";
    return out;
  }
  std::vector<std::string> warnings = task.warnings;
  warnings.insert(warnings.end(), result.warnings.begin(), result.warnings.end());
  if (!warnings.empty()) Line(out, "PRIMER_WARNING", Join(warnings));
  if (s.explain) {
    if (s.pickLeft) Line(out, "PRIMER_LEFT_EXPLAIN", design::ExplainText(result.leftCounts));
    if (s.pickRight) Line(out, "PRIMER_RIGHT_EXPLAIN", design::ExplainText(result.rightCounts));
    if (s.pickInternal) {
      Line(out, "PRIMER_INTERNAL_EXPLAIN", design::ExplainText(result.internalCounts));
    }
    // The pair counts are explained only if both sides were picked, as a pair needs a left and a
    // right primer.
    if (s.pickLeft && s.pickRight) {
      Line(out, "PRIMER_PAIR_EXPLAIN", design::ExplainText(result.pairCounts));
    }
  }
  const std::size_t pairs = result.pairs.size();
  // Two layouts: with pairs wanted, set i is pair i and its oligos; otherwise set i holds the i-th
  // entry of each list side by side, without any pairing between them.
  if (result.pairsWanted) {
    Line(out, "PRIMER_LEFT_NUM_RETURNED", std::to_string(pairs));
    Line(out, "PRIMER_RIGHT_NUM_RETURNED", std::to_string(pairs));
    Line(out, "PRIMER_INTERNAL_NUM_RETURNED", std::to_string(s.pickInternal ? pairs : 0));
    Line(out, "PRIMER_PAIR_NUM_RETURNED", std::to_string(pairs));
    for (std::size_t i = 0; i < pairs; ++i) {
      const design::Pair& p = result.pairs[i];
      // A pair stores indexes into result.left, result.right and result.internal. A negative
      // internal index means the pair has no internal oligo, giving an empty slot.
      const Slot slots[3] = {
          {"LEFT", &result.left[static_cast<std::size_t>(p.left)]},
          {"RIGHT", &result.right[static_cast<std::size_t>(p.right)]},
          {"INTERNAL",
           p.internal >= 0 ? &result.internal[static_cast<std::size_t>(p.internal)] : nullptr}};
      WriteSet(out, static_cast<int>(i), &p, slots, s);
    }
  } else {
    Line(out, "PRIMER_LEFT_NUM_RETURNED", std::to_string(result.left.size()));
    Line(out, "PRIMER_RIGHT_NUM_RETURNED", std::to_string(result.right.size()));
    Line(out, "PRIMER_INTERNAL_NUM_RETURNED", std::to_string(result.internal.size()));
    Line(out, "PRIMER_PAIR_NUM_RETURNED", "0");
    // The lists may differ in length, so the longest decides the number of sets. With 5 left, 3
    // right and no internal oligos, sets 0 to 2 hold two oligos and sets 3 and 4 only a left one.
    const std::size_t most =
        std::max({result.left.size(), result.right.size(), result.internal.size()});
    for (std::size_t i = 0; i < most; ++i) {
      const auto at = [](const std::vector<Oligo>& v, std::size_t k) {
        // Past the end of a shorter list the slot is null, which WriteSet skips.
        return k < v.size() ? &v[k] : nullptr;
      };
      const Slot slots[3] = {{"LEFT", at(result.left, i)},
                             {"RIGHT", at(result.right, i)},
                             {"INTERNAL", at(result.internal, i)}};
      WriteSet(out, static_cast<int>(i), nullptr, slots, s);
    }
  }
  out += "=\n";
  return out;
}

std::string RunBoulder(std::string_view text, bool& failed) {
  failed = false;
  // Declared outside the loop because PRIMER_* settings carry over from record to record. Creating
  // it inside would reset them each time.
  BoulderState state;
  std::string out;
  for (const BoulderRecord& record : ReadBoulderRecords(text)) {
    const BoulderTask task = ApplyBoulderRecord(record, state);
    // Stays empty when the tags had errors, and FormatBoulderOutput then returns before it reads
    // any results.
    design::Result result;
    if (task.errors.empty()) result = design::Design(state.settings, task.request);
    // Set by any failing record and not cleared by later good ones; the run goes on to the end
    // either way.
    if (!task.errors.empty() || !result.errors.empty()) failed = true;
    out += FormatBoulderOutput(record, state.settings, task, result);
  }
  return out;
}

}  // namespace velorn::io
