#pragma once

#include <functional>
#include <string_view>

#include "core/probe.h"

namespace velorn::cli {

// Reads a probe's text from a file descriptor block by block, in memory that
// does not grow with the input: the whole text is one record, or, when it
// starts with ">", every line that starts with ">" begins a record named by
// the rest of that line (a line ends at CR, LF or CR LF). Calls
// `record(name, sums)` for each record in order; an empty input is one empty
// record. Throws std::runtime_error when reading fails.
void StreamProbeRecords(int fd,
                        const std::function<void(std::string_view, const ProbeSums&)>& record);

}  // namespace velorn::cli
