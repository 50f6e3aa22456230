// The text-file reader against the reading rules written the plain way, and
// its limited first-line read against the whole line.
#include <cstdint>

#include "fuzz_support.h"
#include "io/text_file.h"

using namespace velorn;
using namespace velorn::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = AsText(data, size);
  const MemoryFile file(bytes);
  const std::vector<std::string> expected = ReferenceLines(bytes);
  {
    TextFileReader reader(file.path());
    std::vector<std::string> lines;
    while (!reader.eof()) lines.push_back(reader.readLine());
    VELORN_FUZZ_CHECK(lines == expected);
    VELORN_FUZZ_CHECK(reader.readLine().empty());
  }
  {
    // A first-line test of `limit` bytes sees the first `limit` bytes of the
    // first line, and the next read goes on from there.
    const std::size_t limit = size == 0 ? 0 : data[0] % 40;
    TextFileReader reader(file.path());
    const std::string head = reader.readLine(limit);
    const std::string first = expected.empty() ? std::string() : expected.front();
    VELORN_FUZZ_CHECK(head == first.substr(0, limit));
    if (first.size() > limit) VELORN_FUZZ_CHECK(head + reader.readLine() == first);
  }
  return 0;
}
