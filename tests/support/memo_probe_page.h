#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/probe.h"

namespace velorn::testing {

// The Probe page as the window has it: a memo and the edit fields, where a
// setText that changes gc_long or len_long runs that field's handler nested
// inside the write, and setting the same text runs nothing. Header-only, so
// the benchmarks use the same page as the tests and the fuzzer.
class MemoProbePage : public ProbePage {
 public:
  std::size_t lineCount() override { return memo.size(); }
  std::string_view getLine(std::size_t index) override { return memo.at(index); }
  std::string_view getText(ProbeField field) override { return fields[field]; }
  void setText(ProbeField field, std::string_view text) override {
    std::string& current = fields[field];
    if (current == text) return;
    current = std::string(text);
    const std::string copy = current;
    if (field == ProbeField::gc_long) GcFieldChanged(*this, state, copy);
    if (field == ProbeField::len_long) LengthFieldChanged(*this, state, copy);
  }

  // Memo1's Lines.Add: the memo's change event runs the analysis.
  void addLine(const std::string& line) {
    memo.push_back(line);
    AnalyseProbe(*this, state);
  }

  std::vector<std::string> memo;
  std::map<ProbeField, std::string> fields{{ProbeField::ssc, "1"}};
  ProbeState state;
};

}  // namespace velorn::testing
