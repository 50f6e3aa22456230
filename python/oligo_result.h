#pragma once

// The Oligo page's analysis for the module: the page bound to a record of
// its fields (as velorn-calc binds it), and the fields made into numbers.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velorn::python {

// The page's fields as texts, as AnalyseOligo writes them; `meltRange` is the
// Tm field once "Tm determination" is asked for.
struct OligoFields {
  std::string seqIupac, rev, mw, mec, len, gc, gcgchecksum, melt, meltRange;
};

// AnalyseOligo on `typed` with the concentrations as typed into their fields
// (mM, nM; both read as above 0). Thread-safe.
OligoFields AnalyseOligoFields(std::string_view typed, const std::string& salt,
                               const std::string& primer);

// An Oligo result: the fields, the figures as numbers (the shown digits
// read back), melt as a number when it is one, and the range of melt_range
// ((tm, tm) for a plain oligo).
struct Oligo {
  std::string seqIupac, rev, melt, meltRange;
  double mw = 0, gc = 0;
  long long mec = 0, len = 0, gcgchecksum = 0;
  std::optional<double> tm;
  std::optional<std::pair<double, double>> tmRange;
};
Oligo MakeOligo(OligoFields&& fields);

// A concentration as the page's field would hold it typed: the shortest text
// that reads back as the same number.
std::string TypedNumber(double value);

}  // namespace velorn::python
