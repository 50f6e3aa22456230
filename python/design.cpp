/*
 * Runs primer design on records by way of their Boulder-IO text. BoulderText, which needs the GIL,
 * writes Python mappings as TAG=VALUE lines; DesignRecords parses such text in order, designs the
 * records in parallel without the GIL and splits the formatted output back into tags. Dicts and
 * ready-made text therefore go through the same parser.
 */
#include "python/design.h"

#include <cmath>
#include <string_view>

#include "core/design/design.h"
#include "core/numbers.h"
#include "io/boulder_io.h"
#include "python/batch.h"

namespace velorn::python {
namespace {

// A tag's value as primer3 reads it: 1 and 0 for a flag, a number as Python
// writes it, text as it is.
std::string tagValue(const std::string& tag, const py::handle& value) {
  // Tested before int, because bool is a subclass of int in Python and True would otherwise be
  // written as "True".
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "1" : "0";
  if (py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value)) {
    return py::str(value).cast<std::string>();
  }
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  throw py::type_error(tag + ": a value is a str, int, float or bool, not " +
                       py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
}

bool breaksALine(std::string_view text) {
  return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

}  // namespace

std::string BoulderText(const py::handle& records) {
  std::string text;
  std::size_t index = 0;
  for (py::handle record : records) {
    if (!py::isinstance<py::dict>(record) && !py::hasattr(record, "items")) {
      throw py::type_error("record " + FormatInteger(index) + ": a record is a dict of tags");
    }
    for (py::handle item : record.attr("items")()) {
      const py::tuple pair = py::reinterpret_borrow<py::tuple>(item);
      if (!py::isinstance<py::str>(pair[0])) {
        throw py::type_error("record " + FormatInteger(index) + ": a tag is a str");
      }
      const std::string tag = pair[0].cast<std::string>();
      const std::string value = tagValue(tag, pair[1]);
      // A line is split at its first '=', so a tag must not hold one, while a value may.
      if (tag.empty() || tag.find('=') != std::string::npos || breaksALine(tag)) {
        throw py::value_error("record " + FormatInteger(index) + ": '" + tag +
                              "' is not a tag (no '=' and no line end in a tag)");
      }
      if (breaksALine(value)) {
        throw py::value_error("record " + FormatInteger(index) + ": " + tag +
                              ": a value holds no line end");
      }
      text += tag;
      text += '=';
      text += value;
      text += '\n';
    }
    // A lone "=" closes the record: {"A": 1} becomes the lines "A=1" and "=".
    text += "=\n";
    ++index;
  }
  return text;
}

std::vector<Tags> DesignRecords(const std::string& text, unsigned threads) {
  struct Job {
    io::BoulderRecord record;
    design::Settings settings;
    io::BoulderTask task;
    design::Result result;
  };
  std::vector<Job> jobs;
  io::BoulderState state;
  for (io::BoulderRecord& record : io::ReadBoulderRecords(text)) {
    Job job;
    // Must run one record after another, in input order, because `state` carries settings from
    // each record to the next. The copy taken below fixes the settings as they stand for this
    // record, before a later one changes them.
    job.task = io::ApplyBoulderRecord(record, state);
    job.settings = state.settings;
    job.record = std::move(record);
    jobs.push_back(std::move(job));
  }
  // Each record has its own slot, so the threads write without a lock and the order of the input
  // is kept.
  std::vector<Tags> out(jobs.size());
  ParallelForWithoutGil(jobs.size(), threads, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      Job& j = jobs[i];
      // A record with errors is not designed, but is still formatted below with an empty result,
      // so it keeps its place in the output.
      if (j.task.errors.empty()) j.result = design::Design(j.settings, j.task.request);
      const std::string written = io::FormatBoulderOutput(j.record, j.settings, j.task, j.result);
      // One TAG=VALUE a line; the record's closing "=" is not a tag.
      std::size_t start = 0;
      while (start < written.size()) {
        std::size_t stop = written.find('\n', start);
        // A last line without a line end is still read.
        if (stop == std::string::npos) stop = written.size();
        const std::string_view line(written.data() + start, stop - start);
        start = stop + 1;
        const std::size_t equals = line.find('=');
        if (line == "=" || equals == std::string_view::npos) continue;
        // Split at the first '=', so "A=b=c" gives tag A with value "b=c".
        out[i].emplace_back(std::string(line.substr(0, equals)),
                            std::string(line.substr(equals + 1)));
      }
    }
  });
  return out;
}

}  // namespace velorn::python
