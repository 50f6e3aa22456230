#pragma once

#include <QPainter>
#include <QString>
#include <memory>

#include "io/printout.h"

class QPrinter;
class QTemporaryDir;

namespace velorn {

class CupsJob;

// Prints lines in the printer font, one below the other, a new page when a
// page is full. On the system's default printer, or into a PDF file when one
// is named (for checking printouts). Failures throw PlatformError in plain
// words: without them a Qt printer with no printer behind it silently prints
// nothing. On a printer the page goes to the print system (CUPS) as a PDF
// job of our own, since Qt's own submission drops the print system's answer:
// a queue that rejects or stops the job is reported with its reason.
class QtPrintTarget : public PrintTarget {
 public:
  explicit QtPrintTarget(QString pdfPath = {});
  ~QtPrintTarget() override;

  void begin() override;
  void line(std::string_view text) override;
  void end() override;

 private:
  QString pdfPath_;
  std::unique_ptr<CupsJob> job_;
  std::unique_ptr<QTemporaryDir> spool_;
  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
  int y_ = 0;
  int lineHeight_ = 0;
};

// The message shown when the system has no printer at all.
inline constexpr const char* kNoPrinterText = "No printer is installed";
inline constexpr const char* kPrinterRefusedText = "The printer refused the print job";
// The job's name in the printer queue.
inline constexpr const char* kPrintJobTitle = "Velorn results";

}  // namespace velorn
