#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/page_results.h"

namespace velorn {

// The printer font, set before the first line and used for every line.
inline constexpr std::string_view kPrintFontFamily = "Courier New";
inline constexpr int kPrintFontPoints = 10;
inline constexpr bool kPrintFontBold = true;

// One print job: begin starts it, each line is printed below the one before,
// end hands the job to the print queue. Each may throw PlatformError (no
// printer, a refused job); after a throw, end is not called and the target
// drops the job when it goes.
class PrintTarget {
 public:
  virtual ~PrintTarget() = default;
  virtual void begin() = 0;
  virtual void line(std::string_view text) = 0;
  virtual void end() = 0;
};

// The printed lines of each page, 8-bit (Windows-1252), in order: eleven for
// the Oligo page, six for the Probe page.
std::vector<std::string> OligoPrintLines(const OligoResults& results);
std::vector<std::string> ProbePrintLines(const ProbeResults& results);

// Prints the lines of the active page as one job. The Rev. comp. page prints
// nothing and starts no job.
void PrintResults(const PageResults& results, PrintTarget& target);

}  // namespace velorn
