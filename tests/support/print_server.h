#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "child_process.h"
#include "temp_dir.h"

namespace velorn::testing {

// A CUPS daemon of the test's own, on a socket in a private folder (its
// configuration, spool, state and logs there too), which this process and
// Qt print to while the object lives. Its queues write what they print into
// files: a raw-like queue whose only filter passes the bytes on unchanged.
class PrintServer {
 public:
  PrintServer();
  ~PrintServer();
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  // Empty when the daemon runs; else why it could not start.
  const std::string& failure() const { return failure_; }

  // Adds an enabled, accepting queue that prints into output(name), or onto
  // `deviceUri` when one is given. False (with the reason in failure()) when
  // lpadmin refuses.
  bool addQueue(const std::string& name, const std::string& deviceUri = {});
  // Runs a CUPS command line (lpadmin, cupsreject, cupsdisable, ...) on this
  // server; true when it succeeds.
  bool command(const std::string& line);
  std::filesystem::path output(const std::string& queue) const { return dir_ / (queue + ".prn"); }
  // A device whose backend fails each job as a printer that reports an
  // error does: it says "ERROR: Printer on fire" and exits 1, so that the
  // queue's error policy decides what becomes of the job.
  static std::string failingDeviceUri() { return "velorn-on-fire:/"; }
  const std::filesystem::path& dir() const { return dir_.path(); }
  // Jobs not yet finished on the server, as lpstat lists them.
  std::string unfinishedJobs();

 private:
  TempDir dir_;
  std::string socket_;
  std::string failure_;
  std::string previousServer_;
  bool hadServer_ = false;
  std::unique_ptr<ChildProcess> daemon_;
};

}  // namespace velorn::testing
