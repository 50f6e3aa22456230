// velorn-calc's commands over any input and options: no crash, and every TSV
// row has exactly the header's number of columns, whatever the bytes.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cli/commands.h"
#include "fuzz_support.h"

using namespace velorn;
using namespace velorn::cli;
using namespace velorn::fuzz;

namespace {

// Tabs per line of a TSV table are the same on every line.
bool EvenColumns(const std::string& table) {
  std::size_t start = 0;
  long tabs = -1;
  while (start < table.size()) {
    std::size_t end = table.find('\n', start);
    if (end == std::string::npos) return false;  // every row ends with a line break
    long count = 0;
    for (std::size_t i = start; i < end; ++i) count += table[i] == '\t';
    if (tabs >= 0 && count != tabs) return false;
    tabs = count;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  const std::uint8_t selector = data[0];
  std::vector<std::string> parts = Parts(data + 1, size - 1, 5);
  const MemoryFile input(parts[4]);
  const Format format = std::array{Format::tsv, Format::csv, Format::json}[(selector >> 2) % 3];

  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* out = ::open_memstream(&text, &length);
  std::FILE* err = std::fopen("/dev/null", "w");
  if (!out || !err) std::abort();
  int status = 0;
  switch (selector % 3) {
    case 0: {
      OligoOptions options;
      options.salt = parts[0].empty() ? "50" : parts[0];
      options.primer = parts[1].empty() ? "250" : parts[1];
      options.range = selector & 0x80;
      options.format = format;
      if (selector & 0x40) options.sequences = {parts[2], parts[3]};
      status = RunOligo(options, input.fd(), out, err);
      break;
    }
    case 1: {
      ProbeOptions options;
      if (!parts[0].empty()) options.ssc = parts[0];
      options.formamide = parts[1];
      if (selector & 0x40) {
        options.length = parts[2];
        options.gc = parts[3];
      }
      options.format = format;
      status = RunProbe(options, input.fd(), out, err);
      break;
    }
    default:
      status = RunRevcomp("", input.fd(), out, err);
      break;
  }
  std::fclose(out);
  std::fclose(err);
  const std::string table(text, length);
  std::free(text);
  if (status == 0 && format == Format::tsv && selector % 3 != 2) {
    VELORN_FUZZ_CHECK(EvenColumns(table));
  }
  return 0;
}
