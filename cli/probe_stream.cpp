#include "cli/probe_stream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace velorn::cli {
namespace {

constexpr std::size_t kBlock = 1 << 20;

bool isBreak(char c) {
  return c == '\r' || c == '\n';
}

// Fills `block` with the next bytes of the input; empty at its end.
std::string_view readBlock(int fd, std::vector<char>& block) {
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got >= 0) return {block.data(), static_cast<std::size_t>(got)};
    if (errno != EINTR)
      throw std::runtime_error(std::string("read error: ") + std::strerror(errno));
  }
}

}  // namespace

void StreamProbeRecords(int fd,
                        const std::function<void(std::string_view, const ProbeSums&)>& record) {
  std::vector<char> block(kBlock);
  std::string_view data = readBlock(fd, block);
  ProbeSums sums;
  if (data.empty() || data.front() != '>') {
    // One record: the line breaks count for nothing, so the blocks go in whole.
    while (!data.empty()) {
      sums.add(data);
      data = readBlock(fd, block);
    }
    record({}, sums);
    return;
  }
  std::string name;
  bool inHeader = false;
  bool open = false;
  bool atLineStart = true;
  while (!data.empty()) {
    std::size_t i = 0;
    while (i < data.size()) {
      if (inHeader) {
        std::size_t end = i;
        while (end < data.size() && !isBreak(data[end])) ++end;
        name.append(data.substr(i, end - i));
        if (end == data.size()) {
          i = end;
          break;
        }
        inHeader = false;
        i = end;  // the break itself counts for nothing
        continue;
      }
      // The sequence runs to the next ">" that starts a line.
      std::size_t next = i;
      for (;;) {
        const void* found = std::memchr(data.data() + next, '>', data.size() - next);
        if (found == nullptr) {
          next = data.size();
          break;
        }
        next = static_cast<std::size_t>(static_cast<const char*>(found) - data.data());
        if (next == 0 ? atLineStart : isBreak(data[next - 1])) break;
        ++next;
      }
      sums.add(data.substr(i, next - i));
      if (next == data.size()) {
        i = next;
        break;
      }
      if (open) record(name, sums);
      open = true;
      sums = ProbeSums();
      name.clear();
      inHeader = true;
      i = next + 1;
    }
    atLineStart = isBreak(data.back());
    data = readBlock(fd, block);
  }
  if (open) record(name, sums);
}

}  // namespace velorn::cli
