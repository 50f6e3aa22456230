#include "ui/platform/qt_print_target.h"

#include <gtest/gtest.h>

#include <QPrinterInfo>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/errors.h"
#include "files.h"
#include "print_server.h"
#include "temp_dir.h"

namespace velorn {
namespace {

std::string pdfText(const std::filesystem::path& pdf) {
  return testing::CaptureCommand("pdftotext -layout '" + pdf.string() + "' -");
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

void PrintResults(QtPrintTarget& target) {
  target.begin();
  target.line("Velorn - Sequence analysis");
  target.line("Length: 12 bp");
  target.end();
}

// On a real CUPS queue that takes the job, its bytes arrive at the device:
// the printed page as a PDF that reads back as the lines.
TEST(QtPrintTarget, AWorkingQueuePrintsTheLines) {
  testing::PrintServer server;
  if (!server.failure().empty()) GTEST_SKIP() << server.failure();
  ASSERT_TRUE(server.addQueue("lab") && server.command("lpadmin -d lab")) << server.failure();
  ASSERT_EQ("lab", QPrinterInfo::defaultPrinterName().toStdString());
  {
    QtPrintTarget target;
    EXPECT_NO_THROW(PrintResults(target));
  }
  ASSERT_TRUE(testing::WaitFor(
      [&] { return testing::ReadBytes(server.output("lab")).find("%%EOF") != std::string::npos; },
      std::chrono::seconds(10)))
      << "nothing arrived at the device; jobs: " << server.unfinishedJobs();
  EXPECT_EQ(0u, testing::ReadBytes(server.output("lab")).rfind("%PDF-", 0));
  if (testing::ProgramInstalled("pdftotext")) {
    EXPECT_NE(std::string::npos,
              pdfText(server.output("lab")).find("Velorn - Sequence analysis\nLength: 12 bp"));
  }
}

// Queues that refuse the job: the error names the reason the print system
// gives, and nothing reaches the device.
TEST(QtPrintTarget, AQueueThatRefusesTheJobSaysWhy) {
  testing::PrintServer server;
  if (!server.failure().empty()) GTEST_SKIP() << server.failure();
  struct Row {
    const char* queue;
    std::string device;  // empty: a file of the queue's name
    std::string refusal;
    std::vector<std::string> reasonParts;
  };
  const Row rows[] = {
      {"rejecting",
       "",
       "cupsreject -r 'Out of paper in tray 2' rejecting",
       {"not accepting jobs", "Out of paper in tray 2"}},
      {"disabled",
       "",
       "cupsdisable -r 'Taken down for service' disabled",
       {"disabled", "is stopped", "Taken down for service"}},
      // The device cannot be opened: CUPS stops the job.
      {"broken",
       "file://" + (server.dir() / "no-such-folder/out.prn").string(),
       "true",
       {"broken", "stopped the print job"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.queue);
    ASSERT_TRUE(server.addQueue(row.queue, row.device)) << server.failure();
    ASSERT_TRUE(server.command(row.refusal));
    ASSERT_TRUE(server.command(std::string("lpadmin -d ") + row.queue));
    std::string error;
    try {
      QtPrintTarget target;
      PrintResults(target);
    } catch (const PlatformError& e) {
      error = e.what();
    }
    for (const std::string& part : row.reasonParts) {
      EXPECT_NE(std::string::npos, error.find(part)) << "the error: " << error;
    }
    EXPECT_FALSE(std::filesystem::exists(server.output(row.queue)));
  }
}

// A printer that reports an error for each job, on a queue whose policy holds
// the job to try it again minutes later (retry-job, Debian's default): the
// job never printed, so the user is told, with the printer's message, and
// that the queue still holds the job.
TEST(QtPrintTarget, AJobHeldAfterThePrinterFailedIsReportedWithItsMessage) {
  testing::PrintServer server;
  if (!server.failure().empty()) GTEST_SKIP() << server.failure();
  ASSERT_TRUE(server.addQueue("fire", testing::PrintServer::failingDeviceUri()))
      << server.failure();
  ASSERT_TRUE(server.command("lpadmin -p fire -o printer-error-policy=retry-job"));
  ASSERT_TRUE(server.command("lpadmin -d fire"));
  std::string error;
  try {
    QtPrintTarget target;
    PrintResults(target);
  } catch (const PlatformError& e) {
    error = e.what();
  }
  EXPECT_EQ("Printer \"fire\" could not print the job: Printer on fire; the job waits in its queue",
            error);
  EXPECT_NE(std::string::npos, server.unfinishedJobs().find("fire-"))
      << "the queue no longer holds the job";
}

TEST(QtPrintTarget, AnUnwritablePdfIsRefused) {
  QtPrintTarget target("/nonexistent-directory/out.pdf");
  EXPECT_THROW(target.begin(), PlatformError);
}

}  // namespace
}  // namespace velorn
