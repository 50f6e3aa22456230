#pragma once

// velorn.design: primer design on Boulder-IO records, as velorn-calc design
// runs it (the same reader, the same persisting PRIMER_* tags, the same
// output writer), each output record given back as a dict of its tags.
#include <pybind11/pybind11.h>

#include <string>
#include <utility>
#include <vector>

namespace velorn::python {

namespace py = pybind11;

using Tags = std::vector<std::pair<std::string, std::string>>;

// Boulder-IO text for records given as Python mappings of tag to value
// (str, int, float or bool). ValueError for a tag or a value that would
// break the format: an empty tag, '=' in a tag, a line end in either.
std::string BoulderText(const py::handle& records);

// The output records of velorn-calc design for `text`, in input order, each
// as its tags in output order; designs run without the GIL on `threads`.
std::vector<Tags> DesignRecords(const std::string& text, unsigned threads);

}  // namespace velorn::python
