// The Probe page's analysis over any memo, and opening a sequence document in
// one pass (AnalyseLoadedProbe) against adding its lines one by one, each
// addition analysed, as the page literally does.
#include <cstdint>
#include <cstring>
#include <map>

#include "core/probe.h"
#include "fuzz_support.h"
#include "io/probe_load.h"
#include "memo_probe_page.h"

using namespace velorn;
using namespace velorn::fuzz;
using velorn::testing::MemoProbePage;

namespace {

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      if (i > start || i < text.size()) lines.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // ssc, fa, the memo analysed before the document, and the document's body.
  const std::vector<std::string> parts = Parts(data, size, 4);
  const std::vector<std::string> before = Lines(parts[2]), body = Lines(parts[3]);
  if (before.size() + body.size() > 200) return 0;  // each line is a whole analysis
  MemoProbePage literal, quick;
  for (MemoProbePage* page : {&literal, &quick}) {
    page->fields[ProbeField::ssc] = parts[0];
    page->fields[ProbeField::fa] = parts[1];
    for (const std::string& line : before) page->addLine(line);
  }
  literal.memo.clear();
  for (const std::string& line : body) literal.addLine(line);
  quick.memo = body;
  AnalyseLoadedProbe(quick, quick.state, body);

  VELORN_FUZZ_CHECK(literal.fields == quick.fields);
  VELORN_FUZZ_CHECK(literal.state.length == quick.state.length);
  // Bit for bit, NaN included.
  VELORN_FUZZ_CHECK(std::memcmp(&literal.state.gcPercent, &quick.state.gcPercent, sizeof(double)) ==
                    0);
  return 0;
}
