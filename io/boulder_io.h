#pragma once

// Boulder-IO, the record format of primer3_core: TAG=VALUE lines, a record
// ended by a line holding only "=". PRIMER_* tags keep their value for the
// records after them, SEQUENCE_* tags hold for their record only. Output is
// the input record echoed, then the results in primer3_core's tags, order
// and number formats.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/design/design.h"

namespace velorn::io {

struct BoulderRecord {
  std::vector<std::pair<std::string, std::string>> tags;  // in input order
  std::vector<std::string> lines;                         // the lines as read (echoed)
  bool terminated = true;  // false: the input ended before the record's "="
};

// Splits `text` into records. Blank lines are skipped; a line without '='
// goes into the record as a bad tag (the record reports it). A final record
// without its "=" line comes back with terminated = false (and is dropped
// when it holds no line at all).
std::vector<BoulderRecord> ReadBoulderRecords(std::string_view text);

// The settings that persist from record to record and the record's own
// request. Apply reads one record's tags onto them: errors (a bad value, in
// primer3's words) and warnings (tags this program does not support, named)
// are collected for that record's output.
struct BoulderState {
  design::Settings settings;
};
struct BoulderTask {
  design::Request request;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};
BoulderTask ApplyBoulderRecord(const BoulderRecord& record, BoulderState& state);

// The output record: the input lines, then either PRIMER_ERROR or the
// results, then "=".
std::string FormatBoulderOutput(const BoulderRecord& record, const design::Settings& settings,
                                const BoulderTask& task, const design::Result& result);

// Whole runs: every record of `text` designed and formatted in order;
// `failed` set when any record carries PRIMER_ERROR.
std::string RunBoulder(std::string_view text, bool& failed);

}  // namespace velorn::io
