/*
 * Copies sequences out of Python objects into plain bytes and spreads work on them over threads.
 * The order matters: texts are copied while the GIL is held, ParallelForWithoutGil then releases
 * it and hands out blocks of indices, failures collect in a FirstError, and once the threads have
 * joined RaiseInputError turns the one kept into a Python exception. During the parallel part
 * Python is touched only by the calling thread, which takes the GIL back briefly to look for
 * signals.
 */
#include "python/batch.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/cp1252.h"
#include "core/numbers.h"

namespace velorn::python {
namespace {

// A borrowed pointer: SetSequenceErrorType takes no reference, so the type set there must be kept
// alive elsewhere.
PyObject* sequenceErrorType = PyExc_ValueError;

std::string typeName(py::handle object) {
  return py::str(py::type::handle_of(object).attr("__name__"));
}

std::string whereText(std::optional<std::size_t> index) {
  return index ? "index " + FormatInteger(*index) + ": " : std::string();
}

void appendUnicode(std::string& out, PyObject* text) {
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
  // ASCII text is stored one byte per character and reads the same in Windows-1252, so it is
  // copied in one go.
  if (PyUnicode_IS_ASCII(text)) {
    out.append(static_cast<const char*>(PyUnicode_DATA(text)), static_cast<std::size_t>(length));
    return;
  }
  const int kind = PyUnicode_KIND(text);
  const void* data = PyUnicode_DATA(text);
  for (Py_ssize_t i = 0; i < length; ++i) {
    const int byte = CodePointToCp1252(static_cast<char32_t>(PyUnicode_READ(kind, data, i)));
    out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
}

}  // namespace

bool IsOneText(py::handle object) {
  return PyUnicode_Check(object.ptr()) || PyBytes_Check(object.ptr());
}

void AppendText(std::string& out, py::handle text, std::optional<std::size_t> index) {
  PyObject* object = text.ptr();
  if (PyUnicode_Check(object)) {
    appendUnicode(out, object);
  } else if (PyBytes_Check(object)) {
    out.append(PyBytes_AS_STRING(object), static_cast<std::size_t>(PyBytes_GET_SIZE(object)));
  } else {
    throw py::type_error(whereText(index) + "a sequence is a str, not " + typeName(text));
  }
}

void Texts::append(py::handle text, std::optional<std::size_t> index) {
  AppendText(bytes_, text, index);
  // Recorded after the bytes are in, so a refused element adds no entry. Text i runs from the end
  // of text i - 1 to its own end.
  ends_.push_back(bytes_.size());
}

Texts ReadTexts(py::handle many) {
  Texts texts;
  // Holds a reference for the whole function, which also keeps a list made by tolist() alive while
  // its elements are read.
  py::object items = py::reinterpret_borrow<py::object>(many);
  // NumPy arrays and pandas Series turn into a list of str at C speed;
  // iterating them would make an array scalar of every element first.
  if (!PyList_Check(many.ptr()) && !PyTuple_Check(many.ptr()) && py::hasattr(many, "tolist")) {
    items = many.attr("tolist")();
  }
  if (PyList_Check(items.ptr()) || PyTuple_Check(items.ptr())) {
    const py::sequence sequence = py::reinterpret_borrow<py::sequence>(items);
    const std::size_t count = sequence.size();
    texts.reserve(count);
    PyObject** elements = PySequence_Fast_ITEMS(items.ptr());
    for (std::size_t i = 0; i < count; ++i) {
      texts.append(elements[i], i);
      // True for the last index of each stride, so the first look comes after 262,144 elements and
      // a short list never pays for one.
      if (i % kSignalStride == kSignalStride - 1) CheckSignals();
    }
    return texts;
  }
  if (!py::isinstance<py::iterable>(items)) {
    throw py::type_error("expected a str or an iterable of str, not " + typeName(many));
  }
  std::size_t i = 0;
  for (py::handle element : items) {
    texts.append(element, i);
    if (i++ % kSignalStride == kSignalStride - 1) CheckSignals();
  }
  return texts;
}

unsigned ThreadCount(const py::object& threads) {
  if (!threads.is_none()) {
    const long count = threads.cast<long>();
    if (count < 1)
      throw py::value_error("threads must be at least 1, not " + std::to_string(count));
    return static_cast<unsigned>(std::min<long>(count, 1024));
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  // Counts the cores this process is allowed, which can be fewer than the machine has. If the call
  // fails the hardware count is used, and as that may be 0 the result is raised to 1.
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

void CheckSignals() {
  // PyErr_CheckSignals has already set the Python error, which error_already_set picks up.
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

void SetSequenceErrorType(py::handle type) {
  sequenceErrorType = type.ptr();
}

void RaiseInputError(const InputError& error) {
  // "index 3: ...", "seq2 at index 3: ...", "seq2: ..." or the reason alone.
  std::string text = error.label;
  if (error.index)
    text += (text.empty() ? "" : " at ") + whereText(error.index);
  else if (!text.empty())
    text += ": ";
  text += error.message;
  // An instance is made first, so that both attributes are on it before it is raised.
  py::object exception = py::reinterpret_borrow<py::object>(sequenceErrorType)(text);
  exception.attr("index") = error.index ? py::cast(*error.index) : py::none();
  exception.attr("position") = error.position;
  PyErr_SetObject(sequenceErrorType, exception.ptr());
  throw py::error_already_set();
}

void FirstError::report(InputError error) {
  const std::lock_guard lock(mutex_);
  const std::size_t index = error.index.value_or(0);
  // Reports at 7, then 3, then 5 leave the one at 3. An error without an index counts as index 0.
  if (error_ && index >= lowest_) return;
  error_ = std::move(error);
  lowest_ = index;
}

bool FirstError::skip(std::size_t index) const {
  // Strictly greater, so inputs before the reported failure are still computed and may replace it.
  // A stale value read here only costs needless work, hence the relaxed order.
  return index > lowest_.load(std::memory_order_relaxed);
}

void ParallelFor(std::size_t count, unsigned threads, std::size_t grain,
                 const std::function<void(std::size_t, std::size_t)>& work,
                 const std::function<bool()>& stop) {
  grain = std::max<std::size_t>(grain, 1);
  // With 10,000 inputs, a grain of 4096 and 8 threads, 3 workers are useful, and each block is
  // min(4096, 10000 / 24) = 416 inputs.
  const std::size_t useful = (count + grain - 1) / grain;
  const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(threads, useful));
  // Blocks small enough that threads finishing early take over the rest,
  // large enough that taking one costs nothing beside its work.
  const std::size_t block =
      workers <= 1 ? grain : std::max<std::size_t>(1, std::min(grain, count / (workers * 8)));
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto run = [&](bool caller) {
    try {
      for (;;) {
        const std::size_t begin = next.fetch_add(block);
        if (begin >= count) return;
        work(begin, std::min(count, begin + block));
        if (caller && stop && stop()) {
          // Moving the counter to the end makes every other thread leave at its next claim.
          next = count;
          return;
        }
      }
    } catch (...) {
      const std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  std::vector<std::thread> started;
  if (workers > 1) {
    started.reserve(workers - 1);
    try {
      for (unsigned i = 1; i < workers; ++i) started.emplace_back(run, false);
    } catch (...) {
      // No thread to be had: the ones started and this one do the work.
    }
  }
  run(true);
  // Joined before anything is rethrown, because the threads use this function's local variables.
  for (std::thread& thread : started) thread.join();
  if (failure) std::rethrow_exception(failure);
}

void ParallelForWithoutGil(std::size_t count, unsigned threads, std::size_t grain,
                           const std::function<void(std::size_t, std::size_t)>& work) {
  constexpr auto kSignalInterval = std::chrono::milliseconds(20);
  bool interrupted = false;
  {
    py::gil_scoped_release release;
    auto last = std::chrono::steady_clock::now();
    ParallelFor(count, threads, grain, work, [&] {
      const auto now = std::chrono::steady_clock::now();
      if (now - last < kSignalInterval) return false;
      last = now;
      // Looking for signals needs the GIL, so it is taken back for this check alone.
      py::gil_scoped_acquire acquire;
      interrupted = PyErr_CheckSignals() != 0;
      return interrupted;
    });
  }
  // Thrown only after the release scope has ended, since fetching the Python error needs the GIL.
  if (interrupted) throw py::error_already_set();
}

}  // namespace velorn::python
