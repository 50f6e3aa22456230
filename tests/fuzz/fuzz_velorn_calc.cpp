// velorn-calc's commands over any input and options: no crash, every TSV
// row has exactly the header's number of columns, whatever the bytes, and
// the thermodynamics commands write the same bytes and status on three
// threads as on one.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cli/commands.h"
#include "cli/thermo_commands.h"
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

struct Run {
  int status = 0;
  std::string out;
};

// A command's output and status, standard error dropped.
template <class Command>
Run capture(Command&& command) {
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* out = ::open_memstream(&text, &length);
  std::FILE* err = std::fopen("/dev/null", "w");
  if (!out || !err) std::abort();
  Run run;
  run.status = command(out, err);
  std::fclose(out);
  std::fclose(err);
  run.out.assign(text, length);
  std::free(text);
  return run;
}

// A condition from a part: its text read as the option would read it, or a
// byte's worth of value across (and beyond) the option's range.
double conditionFrom(std::uint8_t byte, double low, double high) {
  return low + (high - low) * (byte / 200.0);  // above 200: outside the range
}

// tm, hairpin, dimer or check over the input, on one thread and on three.
void runThermo(std::uint8_t selector, const std::vector<std::string>& parts, Format format) {
  ThermoOptions base;
  base.format = format;
  const std::string& knobs = parts[0];
  auto knob = [&](std::size_t i) {
    return i < knobs.size() ? static_cast<std::uint8_t>(knobs[i]) : std::uint8_t{100};
  };
  if (!knobs.empty()) {
    base.conditions.monovalent = conditionFrom(knob(0), 0, 1000);
    base.conditions.divalent = conditionFrom(knob(1), 0, 20);
    base.conditions.dntp = conditionFrom(knob(2), 0, 5);
    base.conditions.dna = conditionFrom(knob(3), 0.001, 5000);
    base.conditions.dmso = conditionFrom(knob(4), 0, 20);
    base.conditions.formamide = conditionFrom(knob(5), 0, 5);
    base.conditions.temperature = conditionFrom(knob(6), 0, 100);
  }
  if (selector & 0x40) base.sequences = {parts[2], parts[3]};
  // A structure row costs a millisecond: a few kilobytes make many chunks.
  const std::string text = parts[4].substr(0, 8192);
  const int command = (selector >> 4) % 4;
  auto runOn = [&](unsigned threads) {
    const MemoryFile input(text);
    return capture([&](std::FILE* out, std::FILE* err) {
      switch (command) {
        case 0: {
          TmOptions options;
          static_cast<ThermoOptions&>(options) = base;
          options.threads = threads;
          return RunTm(options, input.fd(), out, err);
        }
        case 1: {
          HairpinOptions options;
          static_cast<ThermoOptions&>(options) = base;
          options.threads = threads;
          if (selector & 0x01) options.rank = thermo::StructureRank::dg;
          return RunHairpin(options, input.fd(), out, err);
        }
        case 2: {
          DimerOptions options;
          static_cast<ThermoOptions&>(options) = base;
          options.threads = threads;
          return RunDimer(options, input.fd(), out, err);
        }
        default: {
          CheckOptions options;
          static_cast<ThermoOptions&>(options) = base;
          options.threads = threads;
          if (selector & 0x01) options.anneal = base.conditions.temperature;
          if (selector & 0x02) options.table = thermo::NnTable::santaluciaHicks2004;
          return RunCheck(options, input.fd(), out, err);
        }
      }
    });
  };
  const Run one = runOn(1);
  if (one.status == 0 && format == Format::tsv) VELORN_FUZZ_CHECK(EvenColumns(one.out));
  if (!base.sequences.empty()) return;
  const Run three = runOn(3);
  VELORN_FUZZ_CHECK(three.status == one.status);
  VELORN_FUZZ_CHECK(three.out == one.out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  const std::uint8_t selector = data[0];
  std::vector<std::string> parts = Parts(data + 1, size - 1, 5);
  const MemoryFile input(parts[4]);
  const Format format = std::array{Format::tsv, Format::csv, Format::json}[(selector >> 2) % 3];
  if (selector % 4 == 3) {
    runThermo(selector, parts, format);
    return 0;
  }

  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* out = ::open_memstream(&text, &length);
  std::FILE* err = std::fopen("/dev/null", "w");
  if (!out || !err) std::abort();
  int status = 0;
  switch (selector % 4) {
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
  if (status == 0 && format == Format::tsv && selector % 4 != 2) {
    VELORN_FUZZ_CHECK(EvenColumns(table));
  }
  return 0;
}
