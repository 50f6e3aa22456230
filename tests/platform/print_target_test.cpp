#include "ui/platform/qt_print_target.h"

#include <gtest/gtest.h>

#include <QPrinterInfo>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/errors.h"
#include "files.h"
#include "temp_dir.h"

namespace velorn {
namespace {

std::string pdfText(const std::filesystem::path& pdf) {
  const std::string command = "pdftotext -layout '" + pdf.string() + "' -";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, got);
  pclose(pipe);
  return text;
}

TEST(QtPrintTarget, PrintsTheLinesIntoAPdf) {
  if (!testing::ProgramInstalled("pdftotext")) GTEST_SKIP() << "no pdftotext";
  testing::TempDir dir;
  const auto pdf = dir / "out.pdf";
  {
    QtPrintTarget target(QString::fromStdString(pdf.string()));
    target.begin();
    target.line("Velorn - Sequence analysis");
    target.line("--------------------------");
    target.line("");
    target.line(
        "Tm (20% formamide; 1xSSC): 72.45 \xB0"
        "C");  // the degree sign as one byte
    target.end();
  }
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("Velorn - Sequence analysis\n--------------------------\n\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Tm (20% formamide; 1xSSC): 72.45 \xC2\xB0"
                      "C"),
            std::string::npos)
      << text;
}

TEST(QtPrintTarget, ManyLinesGoOnOverSeveralPages) {
  if (!testing::ProgramInstalled("pdfinfo")) GTEST_SKIP() << "no poppler-utils";
  testing::TempDir dir;
  const auto pdf = dir / "long.pdf";
  {
    QtPrintTarget target(QString::fromStdString(pdf.string()));
    target.begin();
    for (int i = 0; i < 200; ++i) target.line("line " + std::to_string(i));
    target.end();
  }
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("line 0"), std::string::npos);
  EXPECT_NE(text.find("line 199"), std::string::npos);
  EXPECT_NE(text.find('\f'), std::string::npos) << "expected a page break";
}

TEST(QtPrintTarget, NoPrinterIsAnErrorInPlainWords) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  QtPrintTarget target;
  try {
    target.begin();
    FAIL() << "printing without a printer reported nothing";
  } catch (const PlatformError& e) {
    EXPECT_STREQ(e.what(), kNoPrinterText);
  }
}

TEST(QtPrintTarget, AnUnwritablePdfIsRefused) {
  QtPrintTarget target("/nonexistent-directory/out.pdf");
  EXPECT_THROW(target.begin(), PlatformError);
}

}  // namespace
}  // namespace velorn
