// The text-file reader against the reading rules written the plain way, its
// limited first-line read against the whole line, and the append's reading
// of a file's end (the Ctrl-Z cut, an unfinished append's mark) against the
// same rules.
#include <cstdint>
#include <fstream>

#include "fuzz_support.h"
#include "io/text_file.h"

using namespace velorn;
using namespace velorn::fuzz;

namespace {

// A decimal number of 1 to 18 digits, the plain way.
bool Number(std::string_view digits, std::size_t& value) {
  if (digits.empty() || digits.size() > 18) return false;
  value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

// Where an append puts its lines, the plain way: where a mark at the very end
// names a Ctrl-Z before the mark (its first offset, else its second), else at
// the first Ctrl-Z among the last 128 bytes, else at the end.
std::size_t ReferenceCut(std::string_view bytes) {
  const std::size_t start = bytes.size() > 128 ? bytes.size() - 128 : 0;
  const std::string_view window = bytes.substr(start);
  const std::size_t mark = window.rfind(kUnfinishedAppendMark);
  if (!window.empty() && window.back() == '\x1A' && mark != std::string_view::npos) {
    const std::string_view numbers =
        window.substr(mark + kUnfinishedAppendMark.size(),
                      window.size() - 1 - mark - kUnfinishedAppendMark.size());
    const std::size_t separator = numbers.find(kUnfinishedAppendTo);
    std::size_t from = 0;
    std::size_t to = 0;
    if (separator != std::string_view::npos && Number(numbers.substr(0, separator), from) &&
        Number(numbers.substr(separator + kUnfinishedAppendTo.size()), to) && from < to &&
        to <= start + mark) {
      if (bytes[from] == '\x1A') return from;
      if (bytes[to] == '\x1A') return to;
    }
  }
  const std::size_t ctrlZ = window.find('\x1A');
  return ctrlZ == std::string_view::npos ? bytes.size() : start + ctrlZ;
}

// A folder in memory where there is one: every append syncs its file.
std::filesystem::path AppendDir() {
  const std::filesystem::path shm = "/dev/shm";
  if (!std::filesystem::is_directory(shm)) return ScratchDir();
  static const std::filesystem::path dir = [&] {
    std::filesystem::path path = shm / ("velorn-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(
          std::filesystem::path("/dev/shm") / ("velorn-fuzz-" + std::to_string(::getpid())),
          ignored);
    });
    return path;
  }();
  return dir;
}

}  // namespace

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
  {
    // Appending a line to the bytes as an existing file.
    const std::filesystem::path report = AppendDir() / "report.txt";
    std::ofstream(report, std::ios::binary | std::ios::trunc) << bytes;
    TextFileWriter writer(report, TextFileWriter::Mode::append);
    writer.writeLine("added");
    writer.close();
    std::ifstream in(report, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VELORN_FUZZ_CHECK(after == std::string(bytes.substr(0, ReferenceCut(bytes))) + "added\r\n");
  }
  return 0;
}
