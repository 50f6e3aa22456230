// The Python module `velorn`: the figures of velorn-calc computed in-process
// by the same core functions. Map of the room:
//   module.cpp        the functions and classes a Python user sees, with
//                     their docstrings; each converts arguments, calls the
//                     core, converts the result
//   arguments.h       keywords into the core's types, sequences into bases
//   batch.h           Python inputs to bytes, one or many, the errors, the
//                     threads
//   oligo_result.h    the Oligo page bound to a record, its fields as numbers
//   design.h          Boulder-IO records designed as velorn-calc design does
//   velorn.pyi        type stubs for editors
// Many sequences are computed without the GIL on `threads` threads and come
// back in input order; one sequence is computed in the calling thread.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.h"
#include "core/oligo.h"
#include "core/thermo/conditions.h"
#include "core/thermo/duplex.h"
#include "core/thermo/primer_properties.h"
#include "core/thermo/structure.h"
#include "python/arguments.h"
#include "python/batch.h"
#include "python/design.h"
#include "python/oligo_result.h"

#ifndef VELORN_VERSION
// Used when the build defines no version; __version__ shows it.
#define VELORN_VERSION "0"
#endif

namespace velorn::python {
namespace {

using namespace pybind11::literals;
using thermo::Conditions;
using thermo::Structure;

// Passed to ReadBases as the minimum for every duplex figure, so a single letter is refused before
// the model sees it.
constexpr std::size_t kShortestDuplex = 2;
constexpr std::size_t kShortestStructure = 1;
// The largest size_t: no sequence can be longer, so the length test in ReadBases never fires for
// tm, duplex and tm_range.
constexpr std::size_t kAnyLength = static_cast<std::size_t>(-1);

// Inputs a thread takes at least: about a millisecond of work each, so that a
// call on a few sequences never waits for a thread to start.
constexpr std::size_t kDuplexGrain = 4096;
constexpr std::size_t kOligoGrain = 2048;
// Also used by tm_range and check, whose inputs cost far more than a single Tm. Ten sequences are
// worth at most three threads: (10 + 4 - 1) / 4 = 3.
constexpr std::size_t kStructureGrain = 4;

// --- One or many -------------------------------------------------------------

// The pairs of a call on two arguments, each one sequence or many: one
// sequence pairs with every sequence of the other.
struct Pairs {
  // Owned copies of the text, so the threads can read them without the GIL.
  Texts first, second;
  // True only when both arguments were a single text. It decides between one result and a list,
  // and whether an error names an index.
  bool one = false;
  // Right only after readPairs has checked the sizes: they are then equal, or one side holds a
  // single text. One against three gives 3.
  std::size_t size() const { return std::max(first.size(), second.size()); }
  std::string_view at(const Texts& side, std::size_t i) const {
    // A side of one text answers for every i, which is how one sequence is paired with all. The
    // view points into `side`, which must outlive it.
    return side.size() == 1 ? side[0] : side[i];
  }
};

// Reports through `single` whether the argument was a text itself. A list of one sequence is not
// single, though it gives a Texts of the same size.
Texts readSide(const py::object& seqs, bool& single) {
  single = IsOneText(seqs);
  if (!single) return ReadTexts(seqs);
  Texts one;
  one.append(seqs, std::nullopt);
  return one;
}

Pairs readPairs(const py::object& seq1, const py::object& seq2) {
  Pairs pairs;
  bool single1, single2;
  pairs.first = readSide(seq1, single1);
  pairs.second = readSide(seq2, single2);
  pairs.one = single1 && single2;
  // Two iterables must match in length, even if one of them holds just one sequence: ["A"] against
  // three sequences is refused, while "A" against three is paired with each.
  if (!single1 && !single2 && pairs.first.size() != pairs.second.size()) {
    throw py::value_error("seq1 has " + FormatInteger(pairs.first.size()) + " sequences and seq2 " +
                          FormatInteger(pairs.second.size()) +
                          ": give as many of each, or one to pair with all");
  }
  // One sequence against none gives none.
  if ((single1 && pairs.second.size() == 0) || (single2 && pairs.first.size() == 0)) {
    // Without this, size() would be max(1, 0) = 1 and at() would read an element the empty side
    // does not have.
    pairs.first = Texts();
    pairs.second = Texts();
  }
  return pairs;
}

// --- Figures -----------------------------------------------------------------

py::object structureOrNone(Structure& structure) {
  // Takes a reference it may move from, so a result can be converted once only. Needs the GIL,
  // like each of the converters handed to MapSequences or ToList.
  if (!structure.found) return py::none();
  return py::cast(std::move(structure));
}

// tm and check read IUPAC letters: a degenerate primer has a Tm range and no
// single Tm; past the enumeration's bound the command refuses the record.
bool ReadDuplexBases(std::string_view typed, std::string& bases, InputError& error,
                     std::size_t maximum = kAnyLength) {
  // The order counts: `bases` is only meaningful once ReadBases has succeeded, and the variants
  // are counted only for a sequence with ambiguity letters. On false, `error` holds the reason of
  // whichever step refused.
  return ReadBases(typed, kShortestDuplex, maximum, bases, error, Letters::iupac) &&
         (IsPlain(bases) || WithinVariantBound(bases, error));
}

bool TmRange(std::string_view bases, const thermo::DuplexModel& model,
             std::pair<double, double>& range, InputError& error) {
  // A plain sequence stands for itself alone, so its one Tm serves as both ends and nothing is
  // enumerated.
  if (IsPlain(bases)) {
    const double tm = model.tm(bases).tm;
    range = {tm, tm};
    return true;
  }
  const std::optional<thermo::DuplexRange> found = thermo::DuplexTmRange(bases, model);
  // The reason for a missing range is written by WithinVariantBound, so that it reads the same as
  // the refusal in ReadDuplexBases.
  if (!found) return WithinVariantBound(bases, error);
  range = {found->minimum, found->maximum};
  return true;
}

// velorn-calc dimer's reason for two sequences that are both past a primer's
// length.
std::string TwoTemplatesMessage(std::size_t first, std::size_t second) {
  // The two limits are spelled out in the text, while dimer tests against kMaxStructureLength and
  // kMaxTemplateLength; a change to either constant needs a change here.
  return FormatInteger(first) + " and " + FormatInteger(second) +
         " bases: a dimer pairs a sequence of at most 60 bases with one of up to 10,000";
}

// One row in C++ values only, so that it can be filled without the GIL and turned into Python
// objects afterwards. For a degenerate primer only bases, plain, tmMin and tmMax are filled; the
// zeros left in the other numbers are not results, and plainOrNone keeps them from the caller.
struct CheckFigures {
  std::string bases;
  bool plain = true;
  double gc = 0, tm = 0, tmMin = 0, tmMax = 0, endStability = 0, bound = 0;
  double ext260 = 0;
  thermo::OdAmounts od;
  Structure hairpin, selfAny, selfEnd;
};

// One row of velorn-calc check: every figure of a plain primer, the Tm range
// alone of a degenerate one.
bool CheckRow(std::string_view typed, const Conditions& c, const thermo::DuplexModel& model,
              const std::optional<double>& anneal, CheckFigures& row, InputError& error) {
  // The length limit of the structure search applies to the whole row, also to a degenerate primer
  // for which no structure is computed.
  if (!ReadDuplexBases(typed, row.bases, error, thermo::kMaxStructureLength)) return false;
  row.plain = IsPlain(row.bases);
  // Leaves before the structure searches, which take plain bases. The three structures stay as
  // default-made, and their columns rely on Forms being false for such a Structure.
  if (!row.plain) {
    std::pair<double, double> range;
    if (!TmRange(row.bases, model, range, error)) return false;
    row.tmMin = range.first;
    row.tmMax = range.second;
    return true;
  }
  // The whole result is kept and not just its Tm, because FractionBound below needs it again.
  const thermo::DuplexResult duplex = model.tm(row.bases);
  // From a fraction to percent: 0.5 becomes 50.
  row.gc = 100 * thermo::GcFraction(row.bases);
  // A plain primer fills all three, so the tm_min and tm_max columns need no case of their own.
  row.tm = row.tmMin = row.tmMax = duplex.tm;
  // Called without a rank, as check has no rank argument: the search's default applies.
  row.hairpin = thermo::Hairpin(row.bases, c);
  const thermo::SelfDimers self = thermo::SelfDimer(row.bases, c);
  row.selfAny = self.any;
  row.selfEnd = self.end;
  row.endStability = thermo::EndStability(row.bases);
  row.ext260 = thermo::ExtinctionCoefficient260(row.bases);
  row.od = thermo::AmountsPerOd260(row.bases);
  // Without an annealing temperature `bound` stays 0, and check then makes no column for it.
  if (anneal) {
    row.bound =
        100 * thermo::FractionBound(duplex, thermo::IsSelfComplementary(row.bases), *anneal, c);
  }
  return true;
}

// Tests the row and not the figure, so a true 0, such as the GC content of AAAA, is still given as
// 0.0.
py::object plainOrNone(const CheckFigures& row, double figure) {
  if (!row.plain) return py::none();
  return py::float_(figure);
}

// A structure check counts: found, and forming at a temperature a sample sees.
py::object formedOrNone(const Structure& structure, double Structure::*figure) {
  // The pointer to member picks which figure to give, so that the dG and Tm of one structure are
  // None together and never one without the other.
  if (!thermo::Forms(structure)) return py::none();
  return py::float_(structure.*figure);
}

// --- Docstrings ----------------------------------------------------------------

constexpr const char* kConditionsKeywords = R"(
conditions: a velorn.Conditions to start from (default: the defaults below);
    keywords given as well replace its values.
mv: monovalent cations (Na+, K+), mM, 0 to 5000 (default 50).
dv: divalent cations (Mg2+), mM, 0 to 1000 (default 1.5).
dntp: total dNTP, mM, 0 to 1000 (default 0.6); binds Mg2+.
dna: total strand concentration, nM, 0.001 to 1000000 (default 50).
dmso: DMSO, percent v/v, 0 to 100 (default 0).
dmso_factor: Tm decrease per percent DMSO, degrees C, 0 to 2 (default 0.6).
formamide: formamide, mol/l, 0 to 25 (default 0).
A value outside its range raises ValueError naming the keyword, as
velorn-calc refuses it.)";

// Shared by the functions that take both keywords. check words its table keyword itself, because
// its salt correction is fixed.
constexpr const char* kTableKeywords = R"(
table: 'santalucia' (SantaLucia 1998, default), 'santalucia2004'
    (SantaLucia & Hicks 2004) or 'breslauer' (Breslauer 1986).
salt_correction: 'santalucia' (SantaLucia 1998, default), 'schildkraut'
    (Schildkraut & Lifson 1965) or 'owczarzy' (Owczarzy 2004; with Mg2+
    Owczarzy 2008 eq. 16).)";

constexpr const char* kRankKeyword = R"(
rank: 'tm', the structure of highest Tm (primer3's rule, default), or 'dg',
    the structure of lowest dG at temp.)";

// Begins with a blank and not a line end, because it carries on the last paragraph of
// kSequenceErrors and has to come right after it.
constexpr const char* kDegenerateErrors = R"( A degenerate primer that stands
for more than 4^10 plain sequences raises SequenceError 'too degenerate'.)";

// Kept apart from kConditionsKeywords because tm and tm_range take no temp.
constexpr const char* kTempKeyword = R"(
temp: temperature of dG, degrees C, 0 to 100 (default 37).)";

constexpr const char* kThreadsKeyword = R"(
threads: threads for many sequences (default: every core this process may
    use); results keep the input order. One sequence runs in the calling
    thread.)";

constexpr const char* kSequenceErrors = R"(

Raises velorn.SequenceError (a ValueError) for a sequence that cannot be
used, naming its index in the input and the 1-based position of the
offending character (attributes index and position); ValueError for unusable
conditions. Nothing is returned then, not even the sequences before it.)";

// Joins the parts with nothing between them, so each part brings its own leading line end.
std::string doc(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

}  // namespace
}  // namespace velorn::python

// Runs once, when Python imports the module. The functions below share one pattern: resolve the
// conditions and parse the names first, so that a bad keyword is reported before any sequence is
// read; then compute on plain C++ values; then convert the results with the GIL held.
PYBIND11_MODULE(velorn, m) {
  using namespace velorn;
  using namespace velorn::python;
  namespace py = pybind11;
  using thermo::Conditions;
  using thermo::Structure;
  // Docstrings are kept for the life of the module.
  static std::vector<std::string> docs;
  // Stores the text in `docs` and returns a pointer into the stored string, so that the pointer
  // outlives the full expression that built the text.
  auto keep = [](std::string text) { return docs.emplace_back(std::move(text)).c_str(); };
  // Room for more than the seven texts added below. Growing the vector would move its strings, and
  // a pointer handed out earlier by `keep` could then dangle, so raise this number before adding
  // more than 16.
  docs.reserve(16);
  // Each docstring opens with its own signature, in Python's terms (defaults
  // as numbers, results as they come), instead of pybind11's C++-typed one.
  py::options options;
  // The setting belongs to `options` and ends with it, so that object must live until the last
  // definition below.
  options.disable_function_signatures();

  m.doc() = R"(Velorn's oligo, duplex and secondary-structure figures in-process.

The same core and the same figures as velorn-calc, to the last digit. Every
function takes one sequence (a str) or many (any iterable of str: list,
tuple, pandas Series, NumPy array) and returns one result or a list in the
same order. Numbers are Python floats as computed; format_fixed writes them
exactly as velorn-calc prints them.)";
  m.attr("__version__") = VELORN_VERSION;

  // The call returns a new reference, which reinterpret_steal takes over without counting it
  // twice. ValueError as the base lets callers catch SequenceError with a plain except ValueError.
  py::object sequenceError = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "velorn.SequenceError",
      "A sequence that cannot be used. A ValueError; `index` is its index in the input "
      "(None for a single sequence), `position` the 1-based position of the offending "
      "character in it (0 when the reason is not one character).",
      PyExc_ValueError, nullptr));
  // A null result means that Python has already set an error, which is passed on as it is.
  if (!sequenceError) throw py::error_already_set();
  m.attr("SequenceError") = sequenceError;
  // Only the bare pointer is stored there; the module attribute set above holds the reference that
  // keeps the type alive.
  SetSequenceErrorType(sequenceError);

  // The one list of fields behind equality, hash, repr and pickling. Its order has to match the
  // constructor's arguments, the placeholders in __repr__ and the indices t[0] to t[7] used for
  // unpickling, so a new field must be added to all of them at the same place.
  auto conditionsTuple = [](const Conditions& c) {
    return py::make_tuple(c.monovalent, c.divalent, c.dntp, c.dna, c.dmso, c.dmsoFactor,
                          c.formamide, c.temperature);
  };
  py::class_<Conditions>(m, "Conditions", R"(The solution a duplex or a structure is computed in.

Immutable; build it once and pass it as conditions= to tm, duplex, hairpin,
dimer and check. Units: mv, dv, dntp in mM; dna in nM; dmso in percent v/v;
dmso_factor in degrees C per percent; formamide in mol/l; temp (the
temperature of dG) in degrees C. ValueError naming the keyword for a value
outside the range velorn-calc accepts for its option (mv 0-5000, dv and dntp
0-1000, dna 0.001-1000000, dmso 0-100, dmso_factor 0-2, formamide 0-25, temp
0-100), and for no cations at all.)")
      .def(py::init([](double mv, double dv, double dntp, double dna, double dmso,
                       double dmsoFactor, double formamide, double temp) {
             // Every value is passed as given, so nothing is taken from the defaults of
             // thermo::Conditions, and the constructor refuses the same values as the keywords of
             // tm or hairpin do.
             return ResolveConditions(std::nullopt, mv, dv, dntp, dna, dmso, dmsoFactor, formamide,
                                      temp);
           }),
           py::kw_only(), "mv"_a = 50.0, "dv"_a = 1.5, "dntp"_a = 0.6, "dna"_a = 50.0,
           "dmso"_a = 0.0, "dmso_factor"_a = 0.6, "formamide"_a = 0.0, "temp"_a = 37.0,
           "Conditions(*, mv=50, dv=1.5, dntp=0.6, dna=50, dmso=0, dmso_factor=0.6, "
           "formamide=0, temp=37)")
      .def_property_readonly(
          "mv", [](const Conditions& c) { return c.monovalent; },
          "Monovalent cations (Na+, K+), mM.")
      .def_property_readonly(
          "dv", [](const Conditions& c) { return c.divalent; }, "Divalent cations (Mg2+), mM.")
      .def_property_readonly(
          "dntp", [](const Conditions& c) { return c.dntp; }, "Total dNTP, mM.")
      .def_property_readonly(
          "dna", [](const Conditions& c) { return c.dna; }, "Total strand concentration, nM.")
      .def_property_readonly(
          "dmso", [](const Conditions& c) { return c.dmso; }, "DMSO, percent v/v.")
      .def_property_readonly(
          "dmso_factor", [](const Conditions& c) { return c.dmsoFactor; },
          "Tm decrease per percent DMSO, degrees C.")
      .def_property_readonly(
          "formamide", [](const Conditions& c) { return c.formamide; }, "Formamide, mol/l.")
      .def_property_readonly(
          "temp", [](const Conditions& c) { return c.temperature; },
          "Temperature of dG, degrees C.")
      .def(
          "replace",
          [](const Conditions& c, Number mv, Number dv, Number dntp, Number dna, Number dmso,
             Number dmsoFactor, Number formamide, Number temp) {
            // Works on a copy, so the original stays as it was. The merged result is checked again
            // as a whole, since a change to one value can make a combination unusable.
            return ResolveConditions(c, mv, dv, dntp, dna, dmso, dmsoFactor, formamide, temp);
          },
          py::kw_only(), "mv"_a = py::none(), "dv"_a = py::none(), "dntp"_a = py::none(),
          "dna"_a = py::none(), "dmso"_a = py::none(), "dmso_factor"_a = py::none(),
          "formamide"_a = py::none(), "temp"_a = py::none(),
          "replace(*, mv=None, dv=None, dntp=None, dna=None, dmso=None, dmso_factor=None, "
          "formamide=None, temp=None) -> Conditions\n\nA copy with the values given replaced.")
      .def("__eq__",
           [conditionsTuple](const Conditions& a, const Conditions& b) {
             // Compared as Python tuples, the same ones that are hashed below, so that equal
             // conditions have equal hashes, as dict keys and sets need.
             return conditionsTuple(a).equal(conditionsTuple(b));
           })
      .def("__hash__",
           [conditionsTuple](const Conditions& c) { return py::hash(conditionsTuple(c)); })
      .def("__repr__",
           [conditionsTuple](const Conditions& c) {
             // The r form writes each float with the digits needed to read it back exactly, and
             // the names are the constructor's keywords, so the text can be evaluated to an equal
             // object.
             return py::str(
                        "Conditions(mv={!r}, dv={!r}, dntp={!r}, dna={!r}, dmso={!r}, "
                        "dmso_factor={!r}, formamide={!r}, temp={!r})")
                 .format(*conditionsTuple(c));
           })
      .def(py::pickle([conditionsTuple](const Conditions& c) { return conditionsTuple(c); },
                      [](const py::tuple& t) {
                        // Unpickling goes through the same checks as the constructor, so a pickle
                        // cannot bring in conditions that the constructor would refuse.
                        return ResolveConditions(
                            std::nullopt, t[0].cast<double>(), t[1].cast<double>(),
                            t[2].cast<double>(), t[3].cast<double>(), t[4].cast<double>(),
                            t[5].cast<double>(), t[6].cast<double>(), t[7].cast<double>());
                      }));

  py::class_<thermo::DuplexResult>(m, "Duplex",
                                   "Two-state melting of a duplex with its complement.")
      .def_readonly("tm", &thermo::DuplexResult::tm, "Tm, degrees C, every correction applied.")
      .def_readonly("dh", &thermo::DuplexResult::dh, "Enthalpy, kcal/mol.")
      .def_readonly("ds", &thermo::DuplexResult::ds, "Entropy, cal/(K mol).")
      .def_readonly("dg", &thermo::DuplexResult::dg, "Free energy at temp, kcal/mol.")
      .def("__repr__", [](const thermo::DuplexResult& d) {
        // Uses Python's own float repr, so the figures show in full and not rounded.
        return py::str("Duplex(tm={!r}, dh={!r}, ds={!r}, dg={!r})").format(d.tm, d.dh, d.ds, d.dg);
      });

  py::class_<Structure>(m, "Structure",
                        R"(The hairpin or dimer a search found (the one its rank picks).

dg (kcal/mol at temp), tm (degrees C), dh (kcal/mol), ds (cal/(K mol)); pairs:
the paired bases, 1-based, outside in; drawing: four lines of equal length
(unpaired and paired bases of strand 1, paired and unpaired bases of strand
2, strand 2 written 3' to 5'); str() gives the one-line form velorn-calc
prints.)")
      .def_readonly("dg", &Structure::dg, "Free energy at temp, kcal/mol.")
      .def_readonly("tm", &Structure::tm, "Melting temperature, degrees C.")
      .def_readonly("dh", &Structure::dh, "Enthalpy, kcal/mol.")
      .def_readonly("ds", &Structure::ds, "Entropy with the salt term, cal/(K mol).")
      .def_readonly("pairs", &Structure::pairs,
                    "Paired bases as (i, j), 1-based, outside in: for a hairpin (5' base, 3' "
                    "base), for a dimer (base of strand 1, base of strand 2).")
      .def_readonly("drawing", &Structure::drawing, "The drawing's four lines.")
      .def_readonly("start1", &Structure::start1,
                    "First paired base on the first sequence as passed, 1-based (for a "
                    "hairpin: the first paired base of the sequence).")
      .def_readonly("end1", &Structure::end1,
                    "Last paired base on the first sequence as passed, 1-based (for a "
                    "hairpin: the last paired base of the sequence).")
      .def_readonly("start2", &Structure::start2,
                    "First paired base on the second sequence as passed, 1-based (0 for a "
                    "hairpin).")
      .def_readonly("end2", &Structure::end2,
                    "Last paired base on the second sequence as passed, 1-based (0 for a "
                    "hairpin).")
      .def_property_readonly(
          "forms", [](const Structure& s) { return thermo::Forms(s); },
          "False when the Tm is below 0 C: the structure forms at no temperature a sample "
          "sees (the JSON forms of velorn-calc).")
      .def("__str__", [](const Structure& s) { return thermo::StructureOneLine(s); })
      .def("__repr__", [](const Structure& s) {
        return py::str("Structure(dg={!r}, tm={!r}, structure={!r})")
            .format(s.dg, s.tm, thermo::StructureOneLine(s));
      });

  py::class_<Oligo>(m, "Oligo", R"(The Oligo page's fields for one sequence.)")
      .def_readonly("seq_iupac", &Oligo::seqIupac,
                    "The sequence in IUPAC letters, grouped by three, G written g.")
      .def_readonly("rev", &Oligo::rev, "Reverse complement.")
      .def_readonly("mw", &Oligo::mw, "Molecular weight, g/mol (two decimals).")
      .def_readonly("mec", &Oligo::mec, "Molar extinction coefficient, l/(mol cm).")
      .def_readonly("len", &Oligo::len, "Length in letters.")
      .def_readonly("gc", &Oligo::gc, "GC content, percent (one decimal).")
      .def_readonly("gcgchecksum", &Oligo::gcgchecksum, "GCG checksum, 0 to 9999.")
      .def_readonly("melt", &Oligo::melt,
                    "The Tm text as the page shows it: degrees C with two decimals, 'not "
                    "determined' for a degenerate oligo, empty below two letters.")
      .def_readonly("melt_range", &Oligo::meltRange,
                    "The Tm text once 'Tm determination' is asked for: 'min - max' over the "
                    "variants of a degenerate oligo (velorn-calc oligo --range).")
      .def_readonly("tm", &Oligo::tm, "melt as a float; None when it is not one number.")
      .def_readonly("tm_range", &Oligo::tmRange,
                    "(lowest, highest) Tm in degrees C, from melt_range ((tm, tm) for a plain "
                    "oligo); None when melt_range holds no figure.")
      .def("__repr__", [](const Oligo& o) {
        return py::str("Oligo(seq_iupac={!r}, mw={!r}, gc={!r}, melt={!r})")
            .format(o.seqIupac, o.mw, o.gc, o.melt);
      });

  m.def(
      "format_fixed",
      [](double value, int decimals) {
        // Checked before the formatter is called, so a negative count or one above 20 never
        // reaches it.
        if (decimals < 0 || decimals > 20) {
          throw py::value_error("decimals must be 0 to 20, not " + std::to_string(decimals));
        }
        return FormatFixed(value, decimals);
      },
      "value"_a, "decimals"_a = 2,
      R"(format_fixed(value, decimals=2) -> str

The text velorn-calc prints for a number: exactly `decimals` decimals
(default 2), rounded from the double's exact value, a half away from zero;
'-' only when the rounded value is not zero.)");

  m.def(
      "oligo",
      [](const py::object& seq, double saltMm, double primerNm, const py::object& threads) {
        // The negated comparison catches NaN along with zero and negative values; infinity passes
        // it and needs the second test.
        if (!(saltMm > 0) || !std::isfinite(saltMm)) throw py::value_error(std::string(kBadSalt));
        if (!(primerNm > 0) || !std::isfinite(primerNm)) {
          throw py::value_error(std::string(kBadPrimer));
        }
        // The analysis takes both concentrations as text. They are written once here and shared by
        // every sequence; holding them by reference in the lambda is sound because MapSequences
        // returns only after its threads have joined.
        const std::string salt = TypedNumber(saltMm);
        const std::string primer = TypedNumber(primerNm);
        return MapSequences<OligoFields>(
            seq, threads, kOligoGrain, false,
            [&salt, &primer](std::string_view typed, OligoFields& out, InputError&) {
              // Never reports an error: letters that cannot be used are dropped by the analysis
              // and do not refuse the sequence, so the InputError has no name here. The fields
              // become an Oligo only in the converter.
              out = AnalyseOligoFields(typed, salt, primer);
              return true;
            },
            [](OligoFields& fields) { return py::cast(MakeOligo(std::move(fields))); });
      },
      "seq"_a, "salt_mm"_a = 50.0, "primer_nm"_a = 250.0, py::kw_only(), "threads"_a = py::none(),
      keep(doc({R"(oligo(seq, salt_mm=50, primer_nm=250, *, threads=None) -> Oligo | list[Oligo]

The Oligo page's analysis (velorn-calc oligo): IUPAC form, reverse
complement, molecular weight, extinction coefficient, length, GC content,
GCG checksum and the Tm text of Breslauer et al. (1986) with Rychlik's salt
term, and its range over the variants of a degenerate oligo.

seq: one sequence as typed (case and blanks as the page takes them; bytes
    that are not IUPAC letters are dropped, as the page drops them), or an
    iterable of them.
salt_mm: salt concentration, mM (default 50).
primer_nm: primer concentration, nM (default 250).)",
                kThreadsKeyword, R"(

ValueError('Bad salt concentration!') or ValueError('Bad primer
concentration!') for a concentration that is not above 0.)"})));

  m.def(
      "tm",
      [](const py::object& seq, const std::optional<Conditions>& conditions, Number mv, Number dv,
         Number dntp, Number dna, Number dmso, Number dmsoFactor, Number formamide,
         const std::string& table, const std::string& saltCorrection, const py::object& threads) {
        // This function has no temp keyword, so none is passed and the temperature in
        // `conditions`, or the default, stays.
        const Conditions c = ResolveConditions(conditions, mv, dv, dntp, dna, dmso, dmsoFactor,
                                               formamide, std::nullopt);
        // Built once per call and only read afterwards, so all threads share it by const
        // reference. A wrong table or salt_correction raises here, even when `seq` is an empty
        // list.
        const thermo::DuplexModel model(c, ParseTable(table), ParseCorrection(saltCorrection));
        // NaN stands for "no single Tm" (a degenerate primer) until converted.
        return MapSequences<double>(
            seq, threads, kDuplexGrain, false,
            [&model](std::string_view typed, double& tm, InputError& error) {
              // One buffer per thread, kept between sequences, so that its memory is reused and
              // not allocated for each of perhaps a million inputs. This relies on the readers
              // replacing the old content.
              thread_local std::string bases;
              // A degenerate primer past the variant bound fails here with SequenceError; one
              // within the bound goes on and gives None.
              if (!ReadDuplexBases(typed, bases, error)) return false;
              tm = IsPlain(bases) ? model.tm(bases).tm : std::nan("");
              return true;
            },
            [](double tm) {
              // Wrapped in py::object because both returns of the lambda must have the same type.
              if (std::isnan(tm)) return py::object(py::none());
              // PyFloat_FromDouble returns a new reference, so it is taken over and not counted
              // again.
              return py::reinterpret_steal<py::object>(PyFloat_FromDouble(tm));
            });
      },
      "seq"_a, py::kw_only(), "conditions"_a = py::none(), "mv"_a = py::none(), "dv"_a = py::none(),
      "dntp"_a = py::none(), "dna"_a = py::none(), "dmso"_a = py::none(),
      "dmso_factor"_a = py::none(), "formamide"_a = py::none(), "table"_a = "santalucia",
      "salt_correction"_a = "santalucia", "threads"_a = py::none(),
      keep(doc(
          {R"(tm(seq, *, conditions=None, mv=50, dv=1.5, dntp=0.6, dna=50, dmso=0, dmso_factor=0.6, formamide=0, table='santalucia', salt_correction='santalucia', threads=None) -> float | list[float]

Duplex Tm in degrees C of each sequence with its complement, the tm column
of velorn-calc tm; None for a degenerate primer (see tm_range).

seq: A, C, G, T or U or IUPAC ambiguity letters (any case, blanks
    ignored), at least 2 letters; or an iterable of them.)",
           kConditionsKeywords, kTableKeywords, kThreadsKeyword, kSequenceErrors,
           kDegenerateErrors})));

  m.def(
      "duplex",
      [](const py::object& seq, const std::optional<Conditions>& conditions, Number mv, Number dv,
         Number dntp, Number dna, Number dmso, Number dmsoFactor, Number formamide, Number temp,
         const std::string& table, const std::string& saltCorrection, const py::object& threads) {
        // Unlike in tm, temp is passed on here, because the dG of the result is given at that
        // temperature.
        const Conditions c =
            ResolveConditions(conditions, mv, dv, dntp, dna, dmso, dmsoFactor, formamide, temp);
        const thermo::DuplexModel model(c, ParseTable(table), ParseCorrection(saltCorrection));
        // An empty optional marks a degenerate primer, which has no single set of figures. It is
        // not an error, so the lambda still returns true and the converter turns it into None.
        return MapSequences<std::optional<thermo::DuplexResult>>(
            seq, threads, kDuplexGrain, false,
            [&model](std::string_view typed, std::optional<thermo::DuplexResult>& result,
                     InputError& error) {
              thread_local std::string bases;
              if (!ReadDuplexBases(typed, bases, error)) return false;
              // The results start out empty, so a degenerate primer needs no else branch.
              if (IsPlain(bases)) result = model.tm(bases);
              return true;
            },
            [](const std::optional<thermo::DuplexResult>& result) {
              return result ? py::cast(*result) : py::object(py::none());
            });
      },
      "seq"_a, py::kw_only(), "conditions"_a = py::none(), "mv"_a = py::none(), "dv"_a = py::none(),
      "dntp"_a = py::none(), "dna"_a = py::none(), "dmso"_a = py::none(),
      "dmso_factor"_a = py::none(), "formamide"_a = py::none(), "temp"_a = py::none(),
      "table"_a = "santalucia", "salt_correction"_a = "santalucia", "threads"_a = py::none(),
      keep(doc(
          {R"(duplex(seq, *, conditions=None, ..., temp=37, table='santalucia', salt_correction='santalucia', threads=None) -> Duplex | list[Duplex]

The whole row of velorn-calc tm: Tm (degrees C), dH (kcal/mol), dS
(cal/(K mol)) and dG at temp (kcal/mol) of each sequence with its
complement; None for a degenerate primer (see tm_range). Arguments as for
tm.)",
           kConditionsKeywords, kTempKeyword, kTableKeywords, kThreadsKeyword, kSequenceErrors,
           kDegenerateErrors})));

  m.def(
      "tm_range",
      [](const py::object& seq, const std::optional<Conditions>& conditions, Number mv, Number dv,
         Number dntp, Number dna, Number dmso, Number dmsoFactor, Number formamide,
         const std::string& table, const std::string& saltCorrection, const py::object& threads) {
        const Conditions c = ResolveConditions(conditions, mv, dv, dntp, dna, dmso, dmsoFactor,
                                               formamide, std::nullopt);
        const thermo::DuplexModel model(c, ParseTable(table), ParseCorrection(saltCorrection));
        // Enumerating up to 4^10 variants can take long for a single primer. Hence the small
        // grain, and `true` so that the GIL is released even for one sequence and other Python
        // threads can run meanwhile.
        return MapSequences<std::pair<double, double>>(
            seq, threads, kStructureGrain, true,
            [&model](std::string_view typed, std::pair<double, double>& range, InputError& error) {
              thread_local std::string bases;
              // TmRange runs only on bases that were accepted; whichever of the two fails has
              // written the reason into `error`.
              return ReadDuplexBases(typed, bases, error) && TmRange(bases, model, range, error);
            },
            [](const std::pair<double, double>& range) {
              // A plain sequence gives a tuple too, with the same figure twice, so callers can
              // always unpack two values.
              return py::object(py::make_tuple(range.first, range.second));
            });
      },
      "seq"_a, py::kw_only(), "conditions"_a = py::none(), "mv"_a = py::none(), "dv"_a = py::none(),
      "dntp"_a = py::none(), "dna"_a = py::none(), "dmso"_a = py::none(),
      "dmso_factor"_a = py::none(), "formamide"_a = py::none(), "table"_a = "santalucia",
      "salt_correction"_a = "santalucia", "threads"_a = py::none(),
      keep(doc(
          {R"(tm_range(seq, *, conditions=None, ..., table='santalucia', salt_correction='santalucia', threads=None) -> tuple[float, float] | list

(tm_min, tm_max) in degrees C, the columns of velorn-calc tm of the same
names: the lowest and highest duplex Tm over every plain sequence a
degenerate primer (IUPAC letters) stands for, found by enumerating them (at
most 4^10 = 1048576; past that SequenceError 'too degenerate'). For a plain
sequence both are its Tm. Arguments as for tm.)",
           kConditionsKeywords, kTableKeywords, kThreadsKeyword, kSequenceErrors,
           kDegenerateErrors})));

  m.def(
      "hairpin",
      [](const py::object& seq, const std::optional<Conditions>& conditions, Number mv, Number dv,
         Number dntp, Number dna, Number dmso, Number dmsoFactor, Number formamide, Number temp,
         const std::string& rankName, const py::object& threads) {
        const Conditions c =
            ResolveConditions(conditions, mv, dv, dntp, dna, dmso, dmsoFactor, formamide, temp);
        // Parsed once before the sequences, so the threads never meet a bad name.
        const thermo::StructureRank rank = ParseRank(rankName);
        return MapSequences<Structure>(
            seq, threads, kStructureGrain, true,
            [&c, rank](std::string_view typed, Structure& result, InputError& error) {
              thread_local std::string bases;
              // Without a Letters argument ReadBases takes plain bases only, so an ambiguity
              // letter is refused here although tm would accept it.
              if (!ReadBases(typed, kShortestStructure, thermo::kMaxStructureLength, bases,
                             error)) {
                return false;
              }
              // No hairpin is a normal result and not a failure: the lambda still returns true,
              // and structureOrNone gives None when `found` is false.
              result = thermo::Hairpin(bases, c, rank);
              return true;
            },
            structureOrNone);
      },
      "seq"_a, py::kw_only(), "conditions"_a = py::none(), "mv"_a = py::none(), "dv"_a = py::none(),
      "dntp"_a = py::none(), "dna"_a = py::none(), "dmso"_a = py::none(),
      "dmso_factor"_a = py::none(), "formamide"_a = py::none(), "temp"_a = py::none(),
      "rank"_a = "tm", "threads"_a = py::none(),
      keep(doc(
          {R"(hairpin(seq, *, conditions=None, ..., temp=37, rank='tm', threads=None) -> Structure | None | list

The hairpin of each sequence that rank picks (velorn-calc hairpin), or None
where none is found.

seq: A, C, G, T or U, 1 to 60 bases; or an iterable of them.)",
           kConditionsKeywords, kTempKeyword, kRankKeyword, kThreadsKeyword, kSequenceErrors})));

  m.def(
      "dimer",
      [](const py::object& seq1, const py::object& seq2,
         const std::optional<Conditions>& conditions, Number mv, Number dv, Number dntp, Number dna,
         Number dmso, Number dmsoFactor, Number formamide, Number temp, const std::string& modeName,
         const std::string& rankName, const py::object& threads) {
        const Conditions c =
            ResolveConditions(conditions, mv, dv, dntp, dna, dmso, dmsoFactor, formamide, temp);
        const thermo::DimerMode mode = ParseMode(modeName);
        const thermo::StructureRank rank = ParseRank(rankName);
        // dimer follows the steps of ComputeSequences by hand, because each computation takes two
        // texts and an error has to name the argument it came from.
        const unsigned threadCount = ThreadCount(threads);
        // Copies both arguments while the GIL is still held; the threads then read only these
        // copies.
        const Pairs pairs = readPairs(seq1, seq2);
        // Sized beforehand, so each thread writes to its own elements and the vector never moves.
        std::vector<Structure> results(pairs.size());
        FirstError first;
        ParallelForWithoutGil(pairs.size(), threadCount, kStructureGrain,
                              [&](std::size_t begin, std::size_t end) {
                                // Declared per block and not per pair, so the buffers keep their
                                // memory from one pair to the next.
                                std::string a, b;
                                InputError error;
                                for (std::size_t i = begin; i < end; ++i) {
                                  // The rest of a block lies past the failure as well, so the
                                  // whole block is left. Blocks before the failure still run and
                                  // may find an earlier one.
                                  if (first.skip(i)) return;
                                  // Follows which argument is being read, so that the message can
                                  // begin "seq1 at index 3: " or "seq2 at index 3: ".
                                  const char* label = "seq1";
                                  bool ok = ReadBases(pairs.at(pairs.first, i), kShortestStructure,
                                                      thermo::kMaxTemplateLength, a, error);
                                  if (ok) {
                                    label = "seq2";
                                    // Read only if seq1 was accepted: when both are bad, the error
                                    // of seq1 is the one reported.
                                    ok = ReadBases(pairs.at(pairs.second, i), kShortestStructure,
                                                   thermo::kMaxTemplateLength, b, error);
                                  }
                                  // Each side alone may be as long as a template, but one of them
                                  // must fit the structure limit. 25 against 10,000 bases passes,
                                  // 61 against 61 is refused.
                                  if (ok && a.size() > thermo::kMaxStructureLength &&
                                      b.size() > thermo::kMaxStructureLength) {
                                    ok = false;
                                    label = "seq1, seq2";
                                    error.message = TwoTemplatesMessage(a.size(), b.size());
                                    error.position = 0;
                                  }
                                  if (!ok) {
                                    // For a single pair the index stays unset, so the message does
                                    // not say "index 0" and the exception's index is None.
                                    if (!pairs.one) error.index = i;
                                    error.label = label;
                                    first.report(std::move(error));
                                    return;
                                  }
                                  results[i] = thermo::Dimer(a, b, c, mode, rank);
                                }
                              });
        // Looked at only after every thread has joined; until then the kept error could still give
        // way to one with a lower index.
        if (first.error()) RaiseInputError(*first.error());
        // A pair of single texts gives the structure itself. This is decided by `one` and not by
        // the number of results, so a list holding one sequence still gives a list.
        if (pairs.one) return structureOrNone(results[0]);
        return py::object(ToList(results, structureOrNone));
      },
      "seq1"_a, "seq2"_a, py::kw_only(), "conditions"_a = py::none(), "mv"_a = py::none(),
      "dv"_a = py::none(), "dntp"_a = py::none(), "dna"_a = py::none(), "dmso"_a = py::none(),
      "dmso_factor"_a = py::none(), "formamide"_a = py::none(), "temp"_a = py::none(),
      "mode"_a = "any", "rank"_a = "tm", "threads"_a = py::none(),
      keep(doc(
          {R"(dimer(seq1, seq2, *, conditions=None, ..., temp=37, mode='any', rank='tm', threads=None) -> Structure | None | list

The dimer of seq1 and seq2 that rank picks, of the two orders of the
strands (velorn-calc dimer), or None where none is found; the same sequence
twice for a self-dimer. Structure.start1/end1 and start2/end2 give the
paired part on seq1 and on seq2.

seq1, seq2: A, C, G, T or U, 1 to 60 bases each, or one of them up to
    10,000 bases as a template for the other (the cost grows with the
    product of the lengths: a 25-mer against 10,000 bases takes about
    15 ms). Two iterables of the same length give the dimer of each pair;
    one sequence and an iterable pair the one with each.
mode: 'any' (anywhere, default), 'end1' or 'end2' (anchored at the 3' end of
    seq1 or seq2).)",
           kConditionsKeywords, kTempKeyword, kRankKeyword, kThreadsKeyword, kSequenceErrors})));

  m.def(
      "check",
      [](const py::object& seqs, const std::optional<Conditions>& conditions, Number mv, Number dv,
         Number dntp, Number dna, Number dmso, Number dmsoFactor, Number formamide, Number temp,
         const std::string& table, const std::optional<double>& annealTyped,
         const py::object& names, const py::object& threads) {
        const Conditions c =
            ResolveConditions(conditions, mv, dv, dntp, dna, dmso, dmsoFactor, formamide, temp);
        // check takes no salt_correction, so the model's correction is fixed here whatever table
        // is chosen.
        const thermo::DuplexModel model(c, ParseTable(table), thermo::SaltCorrection::santalucia);
        // Checked before the figures are computed, so a temperature out of range costs no work.
        const std::optional<double> anneal = ReadAnneal(annealTyped);
        bool one;
        // Every row is finished before any Python object is made for it, since the computation
        // runs without the GIL. A single failing sequence raises and no column is returned.
        const std::vector<CheckFigures> rows = ComputeSequences<CheckFigures>(
            seqs, threads, kStructureGrain, true,
            [&c, &model, &anneal](std::string_view typed, CheckFigures& row, InputError& error) {
              return CheckRow(typed, c, model, anneal, row, error);
            },
            one);
        // The order of these names must agree with the case numbers in `value` below: "seq" is
        // case 0 and "end_stability" case 12.
        std::vector<const char*> columns = {
            "seq",        "len",         "gc",           "tm",          "hairpin_dg",
            "hairpin_tm", "self_any_dg", "self_any_tm",  "self_end_dg", "self_end_tm",
            "tm_min",     "tm_max",      "end_stability"};
        // Has to be added before the three amounts, so that it lands at column 13, the number of
        // its case.
        if (anneal) columns.push_back("bound");
        for (const char* amount : {"ext260", "nmol_per_od", "ug_per_od"}) columns.push_back(amount);
        // Without anneal there is no bound column: the amounts come at 13, their cases at 14.
        const std::size_t amountsAt = anneal ? 14 : 13;
        auto value = [amountsAt](const CheckFigures& row, std::size_t column) -> py::object {
          // With anneal the shift is 14 - 14 = 0. Without it columns 13, 14 and 15 become cases
          // 14, 15 and 16, which passes over the bound case.
          if (column >= amountsAt) column += 14 - amountsAt;
          switch (column) {
            case 0:
              // The bases as the reader returned them and not the text as typed; "len" counts
              // these same bases.
              return py::str(row.bases);
            case 1:
              return py::int_(row.bases.size());
            case 2:
              return plainOrNone(row, row.gc);
            case 3:
              return plainOrNone(row, row.tm);
            case 4:
              // No test for a plain row is made here: formedOrNone looks at the structure alone.
              return formedOrNone(row.hairpin, &Structure::dg);
            case 5:
              return formedOrNone(row.hairpin, &Structure::tm);
            case 6:
              return formedOrNone(row.selfAny, &Structure::dg);
            case 7:
              return formedOrNone(row.selfAny, &Structure::tm);
            case 8:
              return formedOrNone(row.selfEnd, &Structure::dg);
            case 9:
              return formedOrNone(row.selfEnd, &Structure::tm);
            case 10:
              // Given for every row, since CheckRow fills both ends of the range for plain and
              // degenerate primers alike.
              return py::float_(row.tmMin);
            case 11:
              return py::float_(row.tmMax);
            case 12:
              return plainOrNone(row, row.endStability);
            case 13:
              return plainOrNone(row, row.bound);
            case 14:
              return plainOrNone(row, row.ext260);
            case 15:
              return plainOrNone(row, row.od.nmolPerOd);
            default:
              // Reached for case 16, the last column, so a column added after it needs a case of
              // its own.
              return plainOrNone(row, row.od.microgramsPerOd);
          }
        };
        // A Python dict keeps the order in which keys are added, so the names go in first and the
        // columns follow in the order of `columns`.
        py::dict result;
        if (!names.is_none()) {
          if (one) {
            // The single name is passed through as the same Python object; a list holding one name
            // is refused.
            if (!IsOneText(names)) throw py::type_error("names: one name for one sequence");
            result["name"] = names;
          } else {
            // Copied into a list first, because a generator can be walked only once and has no
            // length to compare with the rows.
            py::list nameList;
            for (py::handle name : names) nameList.append(name);
            if (nameList.size() != rows.size()) {
              throw py::value_error("names has " + FormatInteger(nameList.size()) + " names for " +
                                    FormatInteger(rows.size()) + " sequences");
            }
            result["name"] = nameList;
          }
        }
        for (std::size_t column = 0; column < columns.size(); ++column) {
          if (one) {
            // For one sequence each column is a bare value and not a list of one.
            result[columns[column]] = value(rows[0], column);
            continue;
          }
          py::list list(rows.size());
          for (std::size_t i = 0; i < rows.size(); ++i) {
            // PyList_SET_ITEM takes over the reference, so release() gives it up without lowering
            // the count. The list was made at its full size and its slots are still empty, which
            // this macro requires, as it does not drop an old item.
            PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i),
                            value(rows[i], column).release().ptr());
          }
          result[columns[column]] = list;
        }
        return result;
      },
      "seqs"_a, py::kw_only(), "conditions"_a = py::none(), "mv"_a = py::none(),
      "dv"_a = py::none(), "dntp"_a = py::none(), "dna"_a = py::none(), "dmso"_a = py::none(),
      "dmso_factor"_a = py::none(), "formamide"_a = py::none(), "temp"_a = py::none(),
      "table"_a = "santalucia", "anneal"_a = py::none(), "names"_a = py::none(),
      "threads"_a = py::none(),
      keep(doc(
          {R"(check(seqs, *, conditions=None, ..., temp=37, table='santalucia', anneal=None, names=None, threads=None) -> dict

The primer check of velorn-calc check as a dict of columns, named as the
command names them, that pandas.DataFrame takes as it is: seq, len, gc
(percent), tm (degrees C; the table chosen with the santalucia salt
correction), hairpin_dg, hairpin_tm (the hairpin of highest Tm),
self_any_dg, self_any_tm, self_end_dg, self_end_tm (dG in kcal/mol at temp,
Tm in degrees C; None where no structure forms or its Tm is below 0 C),
tm_min, tm_max (the Tm range of a degenerate primer; both tm for a plain
one), end_stability (dG at 37 C, kcal/mol, to melt the last five 3' bases,
SantaLucia 1998), with anneal, bound (percent of primer bound to its
perfect target at anneal), and last ext260 (the single strand's extinction
coefficient at 260 nm, l/(mol cm), nearest neighbours, Cantor et al. 1970),
nmol_per_od and ug_per_od (the amounts in one OD260 unit). For a degenerate primer (IUPAC letters) every
column but seq, len, tm_min and tm_max is None. Each column is a list in
input order; for one sequence (a str) each value is a scalar.

seqs: A, C, G, T or U or IUPAC ambiguity letters, 2 to 60 each; or one
    such str.)",
           kConditionsKeywords, kTempKeyword, R"(
table: 'santalucia' (SantaLucia 1998, default), 'santalucia2004'
    (SantaLucia & Hicks 2004) or 'breslauer' (Breslauer 1986).
anneal: annealing temperature for the bound column, degrees C, -273.15 to
    1000 (default None: no bound column). Two-state equilibrium at dna from
    the duplex's dh and ds; DMSO and formamide do not enter.
names: the row names, a 'name' column first (an iterable as long as seqs, or
    one str for one sequence).)",
           kThreadsKeyword, kSequenceErrors, kDegenerateErrors})));

  m.def(
      "design",
      [](const py::args& args, const py::kwargs& kwargs) -> py::object {
        // Tags are open-ended keywords that no fixed signature could list, so the arguments are
        // sorted by hand: records and threads are the function's own, and the rest collect here as
        // one record.
        py::dict tags;
        py::object records = py::none();
        py::object threads = py::none();
        // With py::args Python does not limit the positional arguments itself, so the check is
        // made here.
        if (args.size() > 1) throw py::type_error("design takes one positional argument, records");
        if (args.size() == 1) records = args[0];
        for (auto item : kwargs) {
          const std::string key = py::str(item.first).cast<std::string>();
          if (key == "records") {
            // Looks for None and not for presence, so design(None, records=...) is accepted.
            if (!records.is_none()) throw py::type_error("records given twice");
            records = py::reinterpret_borrow<py::object>(item.second);
          } else if (key == "threads") {
            threads = py::reinterpret_borrow<py::object>(item.second);
          } else if (key == "template") {
            // A shorthand for the same key that SEQUENCE_TEMPLATE= would set; if both are given,
            // the later keyword wins.
            tags["SEQUENCE_TEMPLATE"] = item.second;
          } else {
            tags[item.first] = item.second;
          }
        }
        // Checked before any text is built, so a bad thread count is reported ahead of a bad
        // record.
        const unsigned threadCount = ThreadCount(threads);
        auto toDict = [](const Tags& record) {
          py::dict dict;
          // If a tag comes twice in the output, the dict keeps the later value at the place of the
          // first.
          for (const auto& [tag, value] : record) dict[py::str(tag)] = py::str(value);
          return dict;
        };
        // Without records the keywords themselves are the record. They are wrapped in a list
        // because BoulderText walks an iterable of records, and the single result is unwrapped
        // again.
        if (records.is_none()) {
          if (tags.empty()) throw py::type_error("design needs records, or template= and tags");
          py::list one;
          one.append(tags);
          const std::vector<Tags> out = DesignRecords(BoulderText(one), threadCount);
          return out.empty() ? py::object(py::none()) : py::object(toDict(out[0]));
        }
        // Keeps a tag from being dropped silently: tags given as keywords would have no record to
        // belong to here.
        if (!tags.empty()) {
          throw py::type_error("design takes records or template= and tags, not both");
        }
        std::string text;
        bool one = false;
        if (py::isinstance<py::str>(records)) {
          // Ready-made text goes to the parser as it is, without the checks of BoulderText, and
          // gives a list even when it holds one record.
          text = records.cast<std::string>();
        } else if (py::isinstance<py::dict>(records)) {
          // A dict has to be caught before the general case, since walking it would yield its tags
          // and not records.
          py::list list;
          list.append(records);
          text = BoulderText(list);
          one = true;
        } else {
          // Everything else is walked as an iterable of records; an element that is neither a dict
          // nor has items() raises TypeError with its index.
          text = BoulderText(records);
        }
        const std::vector<Tags> out = DesignRecords(text, threadCount);
        // Only a lone dict gives a lone dict back; None stands for text in which the parser found
        // no record.
        if (one) return out.empty() ? py::object(py::none()) : py::object(toDict(out[0]));
        py::list list;
        for (const Tags& record : out) list.append(toDict(record));
        return list;
      },
      R"(design(records=None, *, template=None, threads=None, **tags) -> dict | list[dict]

Primer design as velorn-calc design does it (primer3_core's Boulder-IO
tags in and out): each output record as a dict of its tags in output order,
the input's tags echoed first, every value a str exactly as velorn-calc
writes it (PRIMER_LEFT_0=... , PRIMER_PAIR_NUM_RETURNED=..., PRIMER_ERROR
for a record that cannot be designed; no exception is raised for it).

design(template='ACGT...', PRIMER_PRODUCT_SIZE_RANGE='75-150', ...): one
    record: template is SEQUENCE_TEMPLATE, every other keyword a tag; one
    dict back.
design(records): records is Boulder-IO text (a str), one dict of tags, or
    an iterable of dicts; a list of dicts back for text or an iterable. As
    on the command line, PRIMER_* tags persist to the records after them
    and SEQUENCE_* tags hold for their record. Values may be str, int,
    float or bool (written 1 or 0).
threads: records designed at once (default: every core this process may
    use); the results keep the input order.

ValueError for a tag or value that would break the record format (an '='
in a tag, a line end in either); TypeError for a value of another type.)");
}
