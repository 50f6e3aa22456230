/*
 * Turns the active page's result texts into lines and sends them to a print target as one job.
 * PrintResults chooses the line builder by the variant's alternative; a page without results
 * leaves the list empty, and that ends the call before a job begins.
 */
#include "io/printout.h"

namespace velorn {

std::vector<std::string> OligoPrintLines(const OligoResults& r) {
  // The 33 dashes equal the title's length, so changing the title means changing the count.
  return {
      "Velorn - Oligonucleotide analysis",
      std::string(33, '-'),
      "",
      "Name: " + r.name,
      "Sequence: " + r.seq,
      "Iupac seq: " + r.seq_iupac,
      "Length: " + r.len + " b.",
      "Molecular weight: " + r.mw,
      "Molar extinction coef.: " + r.mec + " l/mol",
      "GC percent: " + r.gc,
      "Tm (" + r.sel + " mM salt; " + r.amorces + " nM primer): " + r.melt + kDegreeCelsius,
  };
}

std::vector<std::string> ProbePrintLines(const ProbeResults& r) {
  return {
      "Velorn - Sequence analysis",
      std::string(26, '-'),
      "",
      "Length: " + r.len_long + " bp",
      "GC percent: " + r.gc_long,
      "Tm (" + r.fa + "% formamide; " + r.ssc + "xSSC): " + r.melt_long + kDegreeCelsius,
  };
}

void PrintResults(const PageResults& results, PrintTarget& target) {
  std::vector<std::string> lines;
  if (const auto* oligo = std::get_if<OligoResults>(&results)) lines = OligoPrintLines(*oligo);
  if (const auto* probe = std::get_if<ProbeResults>(&results)) lines = ProbePrintLines(*probe);
  if (lines.empty()) return;
  target.begin();
  for (const std::string& line : lines) target.line(line);
  target.end();
}

}  // namespace velorn
