#pragma once

#include <string>
#include <vector>

#include "core/probe.h"

namespace velorn {

// Brings the Probe page to the state in which opening a sequence document
// leaves it. Open empties Memo1 and adds the body lines one at a time, and
// every addition runs AnalyseProbe; done literally that is one analysis per
// line over a growing text. Only the last analysis shows, and what it leaves
// depends on the memo and on the texts of gc_long and len_long that the
// analysis before it wrote (a write that changes a text runs that field's
// handler, which rounds the GC percentage). So the body is analysed twice:
// without its last line, then whole.
//
// `body` are the lines the document added, in order; the page's own memo is
// not read (line breaks carry no letters, so it holds the same letters however
// the window splits them). An empty body runs nothing, as emptying the memo
// fires no change. Handlers run exactly as the page's setText runs them.
void AnalyseLoadedProbe(ProbePage& page, ProbeState& state, const std::vector<std::string>& body);

}  // namespace velorn
