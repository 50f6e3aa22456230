#pragma once

// What the module does besides calling the core: it copies the caller's
// sequences out of Python objects (so the core can run without the GIL) and
// runs one computation over many of them on several threads, in input order.
// Nothing here knows any figure.
#include <pybind11/pybind11.h>

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velorn::python {

namespace py = pybind11;

// Texts laid end to end in one buffer: a million sequences cost two
// allocations, not a million.
class Texts {
 public:
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  void append(py::handle text, std::optional<std::size_t> index);
  void reserve(std::size_t count) { ends_.reserve(count); }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

// Signals (Ctrl-C) are looked for between this many sequences of a long
// conversion held under the GIL, about every 20 ms.
inline constexpr std::size_t kSignalStride = 1 << 18;
// Raises the exception of a signal Python has to handle, if one came.
void CheckSignals();

// True for one sequence (a str or bytes, numpy.str_ included), false for an
// iterable of them.
bool IsOneText(py::handle object);

// Appends the bytes of a sequence: a str one byte per character in
// Windows-1252 (a character it cannot hold becomes '?', so positions count
// characters as Python does), bytes as they are. TypeError for anything
// else, naming `index` when the object came from an iterable.
void AppendText(std::string& out, py::handle text, std::optional<std::size_t> index);

// Every element of an iterable of sequences (list, tuple, pandas Series,
// NumPy array, generator, ...). TypeError when `many` is not iterable or an
// element is not a sequence.
Texts ReadTexts(py::handle many);

// The threads a call may use: `threads` itself (at least 1), or with None
// every core this process may run on.
unsigned ThreadCount(const py::object& threads);

// Why one input cannot be used: its index in the caller's iterable (none for
// a single sequence), the reason as one sentence and the 1-based position of
// the offending character in the sequence (0 when the reason is not one
// character).
struct InputError {
  std::optional<std::size_t> index;
  std::string message;
  std::size_t position = 0;
  std::string label;  // which argument, when a call takes two sequences ("seq2")
};

// Raises velorn.SequenceError (a ValueError) for `error`, with `index` and
// `position` attributes and the index named in the message.
[[noreturn]] void RaiseInputError(const InputError& error);
// The exception type, created once by the module.
void SetSequenceErrorType(py::handle type);

// Keeps the failure of the lowest index among many computed in any order,
// so the error a caller sees does not depend on the thread count.
class FirstError {
 public:
  void report(InputError error);
  // Inputs past a reported failure need not be computed.
  bool skip(std::size_t index) const;
  const std::optional<InputError>& error() const { return error_; }

 private:
  std::mutex mutex_;
  std::atomic<std::size_t> lowest_{static_cast<std::size_t>(-1)};  // index of error_
  std::optional<InputError> error_;
};

// Calls work(begin, end) over [0, count) in blocks, on up to `threads`
// threads (the calling one included), each given at least `grain` inputs so
// that a short call never pays for starting a thread. The calling thread
// asks stop() between its blocks; once it says true every thread stops after
// its block. An exception thrown by a block is rethrown here once every
// thread has stopped.
void ParallelFor(std::size_t count, unsigned threads, std::size_t grain,
                 const std::function<void(std::size_t begin, std::size_t end)>& work,
                 const std::function<bool()>& stop = {});

// ParallelFor called with the GIL held, run without it. Every 20 ms or so
// the calling thread looks for a signal Python must handle (Ctrl-C, a
// notebook's interrupt): then the work stops and the signal's exception
// (KeyboardInterrupt) is raised.
void ParallelForWithoutGil(std::size_t count, unsigned threads, std::size_t grain,
                           const std::function<void(std::size_t begin, std::size_t end)>& work);

// The results of compute(typed, result, error) -> bool, which runs without
// the GIL: one for one sequence (`one` set), else one per sequence in order.
// Raises the error of the lowest index instead.
template <class Result, class Compute>
std::vector<Result> ComputeSequences(const py::object& seqs, const py::object& threads,
                                     std::size_t grain, bool releaseForOne, const Compute& compute,
                                     bool& one) {
  // One sequence needs no thread: the core count (a system call) is not asked.
  if (!threads.is_none()) ThreadCount(threads);
  one = IsOneText(seqs);
  if (one) {
    std::string typed;
    AppendText(typed, seqs, std::nullopt);
    std::vector<Result> results(1);
    InputError error;
    bool ok;
    if (releaseForOne) {
      py::gil_scoped_release release;
      ok = compute(typed, results[0], error);
    } else {
      ok = compute(typed, results[0], error);
    }
    if (!ok) RaiseInputError(error);
    return results;
  }
  const unsigned threadCount = ThreadCount(threads);
  const Texts texts = ReadTexts(seqs);
  std::vector<Result> results(texts.size());
  FirstError first;
  ParallelForWithoutGil(texts.size(), threadCount, grain, [&](std::size_t begin, std::size_t end) {
    InputError error;
    for (std::size_t i = begin; i < end; ++i) {
      if (first.skip(i)) return;
      if (!compute(texts[i], results[i], error)) {
        error.index = i;
        first.report(std::move(error));
        return;
      }
    }
  });
  if (first.error()) RaiseInputError(*first.error());
  return results;
}

// A list of convert(result) for each result.
template <class Result, class Convert>
py::list ToList(std::vector<Result>& results, const Convert& convert) {
  py::list list(results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), convert(results[i]).release().ptr());
    if (i % kSignalStride == kSignalStride - 1) CheckSignals();
  }
  return list;
}

// One value for one sequence, a list for many.
template <class Result, class Compute, class Convert>
py::object MapSequences(const py::object& seqs, const py::object& threads, std::size_t grain,
                        bool releaseForOne, const Compute& compute, const Convert& convert) {
  bool one;
  std::vector<Result> results =
      ComputeSequences<Result>(seqs, threads, grain, releaseForOne, compute, one);
  if (one) return convert(results[0]);
  return ToList(results, convert);
}

}  // namespace velorn::python
