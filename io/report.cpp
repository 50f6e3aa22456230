/*
 * Builds the report lines and writes them to a new file or to the end of an existing one.
 * ExportResults asks its questions before it opens a writer, and BlockWriter then picks the lines
 * by the variant's alternative. The output is complete only once close() returns.
 */
#include "io/report.h"

#include "io/text_file.h"

namespace velorn {
namespace {

// The line under both report titles.
std::string rule() {
  // The oligo title has 35 characters; the 28-character probe title gets the same rule.
  return std::string(35, '-');
}

struct BlockWriter {
  TextFileWriter& file;
  // No lines for the Rev. comp. page, though ExportResults still creates an empty file or cuts an
  // existing one at its Ctrl-Z.
  void operator()(std::monostate) const {}
  void operator()(const OligoResults& results) const {
    for (const std::string& line : OligoReportBlock(results)) file.writeLine(line);
  }
  void operator()(const ProbeResults& results) const {
    for (const std::string& line : ProbeReportBlock(results)) file.writeLine(line);
  }
};

}  // namespace

std::vector<std::string> OligoReportTitleLines() {
  return {std::string(kOligoReportTitle), rule()};
}

std::vector<std::string> OligoReportBlock(const OligoResults& r) {
  return {
      "",
      "Name: " + r.name,
      r.seq_iupac,
      "Length: " + r.len + " b",
      "Molecular weight: " + r.mw,
      "Molar extinction coefficient: " + r.mec + " l/mol",
      "GC percent: " + r.gc,
      "GCG checksum: " + r.gcgchecksum,
      "Tm (" + r.sel + " mM salt; " + r.amorces + " nM primer): " + r.melt + kDegreeCelsius,
  };
}

std::vector<std::string> ProbeReportBlock(const ProbeResults& r) {
  return {
      std::string(kProbeReportTitle),
      rule(),
      "Name: " + r.name_long,
      "Length: " + r.len_long + " b",
      "GC percent: " + r.gc_long,
      "GCG checksum: " + r.gcgchecksum_long,
      "Tm (" + r.fa + "% formamide; " + r.ssc + "xSSC): " + r.melt_long + kDegreeCelsius,
  };
}

ExportOutcome ExportResults(const std::filesystem::path& path, const PageResults& results,
                            const AskQuestion& ask) {
  // A report another export creates at the same moment is not replaced: the
  // questions are then asked for it as for any existing file. (Should it go
  // again at once, its successor is created; a third time, the error stands.)
  for (int attempt = 0;; ++attempt) {
    if (FileExists(path)) {
      if (ask(kAskAppend) != Answer::yes) return ExportOutcome::declined;
      bool ours = false;
      {
        TextFileReader reader(path);
        // One character beyond the title's 35 is read, so a longer first line yields 36 and
        // differs instead of being cut to a match.
        ours = reader.readLine(kOligoReportTitle.size() + 1) == kOligoReportTitle;
      }
      if (!ours && ask(kAskAppendAnyway) == Answer::no) return ExportOutcome::declined;
      TextFileWriter file(path, TextFileWriter::Mode::append);
      std::visit(BlockWriter{file}, results);
      file.close();
      return ExportOutcome::appended;
    }
    try {
      TextFileWriter file(path, TextFileWriter::Mode::create);
      // Appended Oligo blocks get no title, while a Probe block carries its own each time.
      if (std::holds_alternative<OligoResults>(results)) {
        for (const std::string& line : OligoReportTitleLines()) file.writeLine(line);
      }
      std::visit(BlockWriter{file}, results);
      // May still throw FileAppearedError, since a temporary file gets its final name only here;
      // the next pass then starts again from the existence check.
      file.close();
      return ExportOutcome::created;
    } catch (const FileAppearedError&) {
      if (attempt >= 2) throw;
    }
  }
}

}  // namespace velorn
