#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/page_results.h"

namespace velorn {

// A report file counts as the program's when its first line is exactly this.
inline constexpr std::string_view kOligoReportTitle = "Velorn - Oligonucleotide properties";
inline constexpr std::string_view kProbeReportTitle = "Velorn - Sequence properties";

inline constexpr std::string_view kAskAppend =
    "This file already exists! Add data at the end of this file?";
inline constexpr std::string_view kAskAppendAnyway =
    "This file seems not to be created by Velorn! Add data anyway?";

// How the user closed a Yes/No warning box. Esc answers No; the close box is
// neither Yes nor No.
enum class Answer { yes, no, closed };
using AskQuestion = std::function<Answer(std::string_view question)>;

// The two lines written above the first Oligo block of a new report.
std::vector<std::string> OligoReportTitleLines();
// Nine lines, the first empty.
std::vector<std::string> OligoReportBlock(const OligoResults& results);
// Seven lines, its own title first.
std::vector<std::string> ProbeReportBlock(const ProbeResults& results);

enum class ExportOutcome {
  created,   // a new report file was written
  appended,  // lines (none on the Rev. comp. page) were added to an existing file
  declined,  // the user answered a question so that nothing was touched
};

// The export once the save dialog has given `path`. An existing file (not a
// directory) is added to only after `ask` got Yes to kAskAppend and, when its
// first line is not kOligoReportTitle, anything but No to kAskAppendAnyway;
// before appending, the file is cut at the first Ctrl-Z among its last 128
// bytes. A new file is created, with the title when the page is the Oligo
// page; should a file of that name appear meanwhile (another export creating
// it at the same moment), it is not replaced but treated as an existing file,
// questions included. Exports to one report from several processes at once
// each add their lines whole (see TextFileWriter). Throws PlatformError when
// the file cannot be read, created or written.
ExportOutcome ExportResults(const std::filesystem::path& path, const PageResults& results,
                            const AskQuestion& ask);

}  // namespace velorn
