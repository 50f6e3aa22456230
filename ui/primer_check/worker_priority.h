#pragma once

// The worker threads of the window (the table's rows, the dimer matrix) run
// at a lower priority than the GUI thread, so that the window takes keys
// while they compute.

namespace velorn::primer_check {

// Lowers the calling thread's priority, once per thread.
void LowerWorkerPriority();

}  // namespace velorn::primer_check
