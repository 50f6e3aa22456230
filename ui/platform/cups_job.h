#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace velorn {

// One print job on a CUPS queue, in the steps where the print system can
// refuse it. Every refusal throws PlatformError with the reason CUPS gives
// (in Windows-1252, like every error text). A job created but never sent is
// cancelled when the object goes, so a failed printout leaves nothing queued.
class CupsJob {
 public:
  // Creates the job: a queue that rejects jobs refuses it here, with the
  // message its administrator gave ("Destination "q" is not accepting jobs.:
  // Out of paper").
  CupsJob(std::string queue, const std::string& title);
  ~CupsJob();
  CupsJob(const CupsJob&) = delete;
  CupsJob& operator=(const CupsJob&) = delete;

  // Sends the document (a PDF file) and closes the job.
  void send(const std::filesystem::path& pdf);

  // Follows the job for at most `patience`: throws when the queue is stopped
  // (disabled, or halted by a failing backend) or stops, aborts or cancels
  // the job, or when the job is held or waiting again after its printer
  // reported an error (the retry-job policy: the job stays queued); returns once the job has
  // printed, has been printing a while without a stop, or is still on its way when the time is up
  // (the printer may be slow; that is no fault).
  void checkHandedOver(std::chrono::milliseconds patience);

 private:
  std::string queue_;
  int id_ = 0;
  bool sent_ = false;
};

}  // namespace velorn
