#include "cli/revcomp_stream.h"
#include "cli/table_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/revcomp.h"

namespace velorn::cli {
namespace {

constexpr std::size_t kBlock = 1 << 20;

[[noreturn]] void readFailed() {
  throw std::runtime_error(std::string("read error: ") + std::strerror(errno));
}

// The backward pass: fed the input from its end in pieces (each piece's
// bytes in file order), writes the output through one block.
class Backwards {
 public:
  explicit Backwards(std::FILE* out) : out_(out), buffer_(kBlock) {
    for (int c = 0; c < 256; ++c) complement_[c] = ComplementBase(static_cast<char>(c));
  }

  // The input's last bytes: its final line end writes nothing.
  void start(const char* last, std::size_t available, bool empty) {
    empty_ = empty;
    if (available > 0 && last[available - 1] == '\n') {
      skip_ = 1;
      skipCr_ = true;
    } else if (available > 0 && last[available - 1] == '\r') {
      skip_ = 1;
    }
  }

  void piece(const char* data, std::size_t size) {
    std::size_t k = size;  // data[k - 1] is the next byte, going backwards
    while (k > 0) {
      if (skip_ > 0) {
        --skip_;
        --k;
        continue;
      }
      if (skipCr_) {
        skipCr_ = false;
        if (data[k - 1] == '\r') {
          --k;
          continue;
        }
      }
      if (used_ == buffer_.size()) flush();
      // A run of complements down to the next LF, as much as the block holds.
      const std::size_t take = std::min(k, buffer_.size() - used_);
      const char* from = data + k - take;
      const void* found = ::memrchr(from, '\n', take);
      const std::size_t run =
          found == nullptr
              ? take
              : static_cast<std::size_t>(data + k - 1 - static_cast<const char*>(found));
      char* o = buffer_.data() + used_;
      const unsigned char* in = reinterpret_cast<const unsigned char*>(data + k - 1);
      for (std::size_t j = 0; j < run; ++j) o[j] = complement_[*(in - j)];
      used_ += run;
      k -= run;
      if (found != nullptr) {  // a line break: the end of the line before
        put('\n');
        --k;
        skipCr_ = true;
      }
    }
  }

  void finish() {
    if (!empty_) put('\n');  // the end of the first line
    flush();
    if (std::fflush(out_) != 0) throw std::runtime_error(OutputErrorText(errno));
  }

 private:
  void put(char c) {
    buffer_[used_++] = c;
    if (used_ == buffer_.size()) flush();
  }
  void flush() {
    if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, out_) != used_) {
      throw std::runtime_error(OutputErrorText(errno));
    }
    used_ = 0;
  }
  std::FILE* out_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  char complement_[256];
  int skip_ = 0;
  bool skipCr_ = false;
  bool empty_ = true;
};

bool readAt(int fd, char* into, std::size_t size, off_t at) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, into + done, size - done, at + static_cast<off_t>(done));
    if (got > 0) {
      done += static_cast<std::size_t>(got);
    } else if (got == 0) {
      return false;  // shorter than it was: changed under us
    } else if (errno != EINTR) {
      readFailed();
    }
  }
  return true;
}

}  // namespace

void StreamReverseComplement(int fd, std::FILE* out) {
  Backwards pass(out);
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    if (start >= 0 && status.st_size >= start) {
      std::vector<char> block(kBlock);
      off_t end = status.st_size;
      bool first = true;
      while (end > start) {
        const auto size = static_cast<std::size_t>(std::min<off_t>(end - start, kBlock));
        const off_t at = end - static_cast<off_t>(size);
        if (!readAt(fd, block.data(), size, at)) {
          throw std::runtime_error("read error: the file changed while it was read");
        }
        if (first) pass.start(block.data(), size, false);
        first = false;
        pass.piece(block.data(), size);
        end = at;
      }
      pass.finish();
      return;
    }
  }
  // A pipe or terminal: the text has to be read to its end first, in
  // blocks, so that it is held once and never copied to grow.
  std::vector<std::unique_ptr<char[]>> blocks;
  std::size_t lastSize = kBlock;
  for (;;) {
    if (lastSize == kBlock) {
      blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
      lastSize = 0;
    }
    const ssize_t got = ::read(fd, blocks.back().get() + lastSize, kBlock - lastSize);
    if (got > 0) {
      lastSize += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      readFailed();
    }
  }
  if (lastSize == 0) {
    blocks.pop_back();
    lastSize = kBlock;
  }
  if (blocks.empty()) {
    pass.finish();
    return;
  }
  pass.start(blocks.back().get(), lastSize, false);
  for (std::size_t b = blocks.size(); b-- > 0;) {
    pass.piece(blocks[b].get(), b + 1 == blocks.size() ? lastSize : kBlock);
    blocks[b].reset();  // done with it
  }
  pass.finish();
}

}  // namespace velorn::cli
