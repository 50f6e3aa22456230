/*
 * Draws text lines through a QPainter into a PDF, which either stays at the named path or is
 * handed to a CUPS job. begin() has to come first: it opens the printer, sets the font and places
 * y_, the baseline that line() moves down. end() closes the PDF and, if begin() made a job_, sends
 * it.
 */
#include "ui/platform/qt_print_target.h"

#include <QFont>
#include <QFontMetrics>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include "core/cp1252.h"
#include "core/errors.h"
#include "ui/platform/cups_job.h"

namespace velorn {

QtPrintTarget::QtPrintTarget(QString pdfPath) : pdfPath_(std::move(pdfPath)) {}

QtPrintTarget::~QtPrintTarget() {
  if (painter_.isActive()) painter_.end();
}

void QtPrintTarget::begin() {
  if (pdfPath_.isEmpty()) {
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
      if (QPrinterInfo::availablePrinters().isEmpty()) throw PlatformError(kNoPrinterText);
      // With no default printer set, the first one listed is used.
      printer = QPrinterInfo::availablePrinters().first();
    }
    // The job is made first, so that a queue that refuses it says so before
    // anything is printed. An instance ("queue/instance") prints on its queue.
    const QString queue = printer.printerName().section(u'/', 0, 0);
    job_ = std::make_unique<CupsJob>(queue.toStdString(), kPrintJobTitle);
    spool_ = std::make_unique<QTemporaryDir>();
    if (!spool_->isValid()) throw PlatformError(kPrinterRefusedText);
    printer_ = std::make_unique<QPrinter>(printer, QPrinter::HighResolution);
    printer_->setDocName(QString::fromLatin1(kPrintJobTitle));
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(spool_->filePath(QStringLiteral("printout.pdf")));
  } else {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(pdfPath_);
  }
  if (!painter_.begin(printer_.get())) throw PlatformError(kPrinterRefusedText);
  QFont font(QString::fromLatin1(kPrintFontFamily.data(), kPrintFontFamily.size()));
  font.setPointSize(kPrintFontPoints);
  font.setBold(kPrintFontBold);
  painter_.setFont(font);
  const QFontMetrics metrics = painter_.fontMetrics();
  lineHeight_ = metrics.lineSpacing();
  // drawText() places text by its baseline, so the first line sits one ascent below the top edge.
  y_ = metrics.ascent();
}

void QtPrintTarget::line(std::string_view text) {
  if (!painter_.isActive()) throw PlatformError(kPrinterRefusedText);
  const int pageHeight = painter_.viewport().height();
  // With an ascent of 80, a spacing of 100 and a height of 1000, baselines run 80, 180 up to 980;
  // the next, 1080, opens a new page and goes back to 80.
  if (y_ > pageHeight) {
    if (!printer_->newPage()) throw PlatformError(kPrinterRefusedText);
    y_ = painter_.fontMetrics().ascent();
  }
  painter_.drawText(0, y_, QString::fromStdString(Cp1252ToUtf8(text)));
  y_ += lineHeight_;
}

void QtPrintTarget::end() {
  // Ending the painter completes the PDF, so it must come before send() reads the file.
  if (!painter_.isActive() || !painter_.end()) throw PlatformError(kPrinterRefusedText);
  if (!job_) return;
  job_->send(printer_->outputFileName().toStdString());
  // Long enough for a queue to stop a job it cannot print; a printer still
  // busy after it is no fault.
  job_->checkHandedOver(std::chrono::milliseconds(1500));
  // Reached only on success; after a throw the job stays until this object goes or begin()
  // replaces it.
  job_.reset();
}

}  // namespace velorn
