/*
 * Submits one PDF to a CUPS queue over IPP and then watches what becomes of it. The constructor
 * creates the job, send() streams the file into it and checkHandedOver() polls the queue and the
 * job, in that order, since the later steps need the id_ of the first. sent_ tells the destructor
 * whether the job still has to be cancelled. Replies are read through Attributes, and failures
 * leave through fail(), which converts the UTF-8 text before throwing.
 */
#include "ui/platform/cups_job.h"

#include <cups/cups.h>

#include <fstream>
#include <thread>
#include <vector>

#include "core/cp1252.h"
#include "core/errors.h"

namespace velorn {
namespace {

[[noreturn]] void fail(const std::string& utf8) {
  throw PlatformError(Utf8ToCp1252(utf8));
}

std::string withoutFinalStop(std::string text) {
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string queueUri(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/printers/%s", queue.c_str());
  return uri;
}

// The attributes CUPS reports on the queue or the job; an empty text when it
// has none.
struct Attributes {
  // Takes ownership of the response, which may be null when the request failed; the getters then
  // give their defaults. Copying is deleted because two owners would free the same response twice.
  explicit Attributes(ipp_t* response) : response_(response) {}
  ~Attributes() { ippDelete(response_); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;

  bool valid() const { return response_ != nullptr; }
  int integer(const char* name) const {
    // IPP_TAG_ZERO matches a value of whatever type, so enum attributes such as job-state are
    // found too. The 0 for a missing one equals no job or printer state, as those start at 3.
    ipp_attribute_t* a = response_ ? ippFindAttribute(response_, name, IPP_TAG_ZERO) : nullptr;
    return a ? ippGetInteger(a, 0) : 0;
  }
  bool boolean(const char* name) const {
    ipp_attribute_t* a = response_ ? ippFindAttribute(response_, name, IPP_TAG_BOOLEAN) : nullptr;
    return a ? ippGetBoolean(a, 0) != 0 : true;
  }
  std::string text(const char* name) const {
    ipp_attribute_t* a = response_ ? ippFindAttribute(response_, name, IPP_TAG_ZERO) : nullptr;
    const char* value = a ? ippGetString(a, 0, nullptr) : nullptr;
    return value ? value : "";
  }
  // The keywords of a list such as printer-state-reasons, "none" left out.
  std::string keywords(const char* name) const {
    std::string joined;
    ipp_attribute_t* a = response_ ? ippFindAttribute(response_, name, IPP_TAG_ZERO) : nullptr;
    // The values "media-jam", "none", "toner-low" give "media-jam, toner-low"; a list of just
    // "none" gives an empty text, which callers take as no reason.
    for (int i = 0; a && i < ippGetCount(a); ++i) {
      const char* value = ippGetString(a, i, nullptr);
      if (!value || std::string_view(value) == "none") continue;
      if (!joined.empty()) joined += ", ";
      joined += value;
    }
    return joined;
  }

 private:
  ipp_t* response_;
};

Attributes queryQueue(const std::string& queue) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               queueUri(queue).c_str());
  static const char* const kWanted[] = {"printer-state", "printer-state-message",
                                        "printer-state-reasons", "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                std::size(kWanted), nullptr, kWanted);
  // cupsDoRequest() frees the request itself, so only the response is left to own.
  return Attributes(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
}

Attributes queryJob(const std::string& queue, int id) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               queueUri(queue).c_str());
  // A job is addressed by its printer's URI together with its number.
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
  static const char* const kWanted[] = {"job-state", "job-state-reasons",
                                        "job-printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                std::size(kWanted), nullptr, kWanted);
  return Attributes(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
}

// What the queue says of itself: its message, else its state reasons.
std::string queueReason(const Attributes& queue) {
  std::string reason = queue.text("printer-state-message");
  if (reason.empty()) reason = queue.keywords("printer-state-reasons");
  return reason;
}

}  // namespace

CupsJob::CupsJob(std::string queue, const std::string& title) : queue_(std::move(queue)) {
  id_ = cupsCreateJob(CUPS_HTTP_DEFAULT, queue_.c_str(), title.c_str(), 0, nullptr);
  if (id_ > 0) return;
  // The text is copied before the queue is queried, because that request replaces CUPS's last
  // error. The final stop goes so that a reason can follow a colon: "not accepting jobs." becomes
  // "not accepting jobs: Out of paper".
  std::string error = withoutFinalStop(cupsLastErrorString());
  // The administrator's reason for the refusal, when the queue has one.
  const std::string reason = queryQueue(queue_).text("printer-state-message");
  if (!reason.empty()) error += ": " + reason;
  fail(error);
}

CupsJob::~CupsJob() {
  // Also covers a send() that threw halfway. Once the document is sent, the job stays in the queue
  // even if checkHandedOver() throws.
  if (id_ > 0 && !sent_) cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.c_str(), id_, 0);
}

void CupsJob::send(const std::filesystem::path& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  if (!in) fail("The printout could not be read back from " + pdf.string());
  // The last argument marks this as the job's last document, so CUPS need not wait for more.
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue_.c_str(), id_, "Velorn results", CUPS_FORMAT_PDF,
                        1) != HTTP_STATUS_CONTINUE) {
    fail(withoutFinalStop(cupsLastErrorString()));
  }
  std::vector<char> buffer(64 * 1024);
  // The last read usually comes up short and fails, yet gcount() still holds its bytes. A file of
  // 150,000 bytes goes out as 65,536, 65,536 and 18,928; the next read yields 0 and ends the loop.
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer.data(), static_cast<size_t>(in.gcount())) !=
        HTTP_STATUS_CONTINUE) {
      // Finishing reads the server's response, which sets the error text used on the next line.
      cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str());
      fail(withoutFinalStop(cupsLastErrorString()));
    }
  }
  // The IPP statuses up to this one are all forms of success, for example when attributes were
  // ignored.
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    fail(withoutFinalStop(cupsLastErrorString()));
  }
  sent_ = true;
}

void CupsJob::checkHandedOver(std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  // A job printing this long without a stop has reached its printer: a slow
  // printer does not hold the window for the whole patience.
  constexpr auto kPrinting = std::chrono::milliseconds(300);
  const auto deadline = Clock::now() + patience;
  bool printing = false;
  Clock::time_point printingSince;
  for (;;) {
    // Both are fetched before either is judged, since a stopped job without a message of its own
    // borrows the queue's reason.
    const Attributes queue = queryQueue(queue_);
    const Attributes job = queryJob(queue_, id_);
    const int state = job.integer("job-state");
    // Tested first, so that a queue stopped after the job was printed is not reported as a
    // failure.
    if (state == IPP_JSTATE_COMPLETED) return;
    if (state == IPP_JSTATE_STOPPED || state == IPP_JSTATE_ABORTED ||
        state == IPP_JSTATE_CANCELED) {
      std::string reason = job.text("job-printer-state-message");
      if (reason.empty()) reason = queueReason(queue);
      fail("Printer \"" + queue_ + "\" stopped the print job" +
           (reason.empty() ? "" : ": " + reason));
    }
    // Held or waiting again after the printer reported an error: under the
    // retry-job policy CUPS holds the job to try it again minutes later and
    // gives up after many tries, so it has not printed and may never print.
    if (state == IPP_JSTATE_HELD || state == IPP_JSTATE_PENDING) {
      const std::string reason = job.text("job-printer-state-message");
      if (!reason.empty()) {
        fail("Printer \"" + queue_ + "\" could not print the job: " + reason +
             "; the job waits in its queue");
      }
    }
    if (queue.valid() && queue.integer("printer-state") == IPP_PSTATE_STOPPED) {
      const std::string reason = queueReason(queue);
      fail("Printer \"" + queue_ + "\" is stopped" + (reason.empty() ? "" : ": " + reason) +
           "; the job waits in its queue");
    }
    const auto now = Clock::now();
    // The time is taken only on entry into processing. If the job drops back to another state,
    // printing turns false and the 300 ms start afresh.
    if (state == IPP_JSTATE_PROCESSING && !printing) printingSince = now;
    printing = state == IPP_JSTATE_PROCESSING;
    // Tested after the queries, so even zero patience looks once. With 1500 ms, a job first seen
    // printing at 200 ms returns at about 500 ms. Failed queries give state 0, which matches no
    // case above, so the loop then runs to the deadline and returns.
    if (now >= deadline || (printing && now - printingSince >= kPrinting)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace velorn
