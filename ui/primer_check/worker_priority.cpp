#include "ui/primer_check/worker_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velorn::primer_check {
namespace {

// Nice value of the worker threads: the GUI thread comes first, so the window
// takes keys while the table is recomputed, and the workers still get a share
// of a busy machine. (Measured with bench_primer_check: at 0 the GUI thread
// waited up to 80 ms behind them, at 10 about 25 ms, on a machine loaded 19
// on 15 cores.)
constexpr int kWorkerNice = 10;

}  // namespace

// On Linux each thread has its own nice value. Once per worker thread.
void LowerWorkerPriority() {
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNice);
}

}  // namespace velorn::primer_check
