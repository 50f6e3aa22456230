#pragma once

#include <cstdio>

namespace velorn::cli {

// Writes the reverse complement of the lines read from `fd` to `out`: the
// last line first, each line read backwards and complemented, each ending
// in LF. A line ends at LF; a CR before the LF belongs to the line end, and
// so does a CR at the very end. As every output byte depends on one input
// byte, the text is worked backwards byte by byte: a regular file is read
// from its end in blocks (memory does not grow with it), any other input is
// held once. Throws std::runtime_error when reading or writing fails.
void StreamReverseComplement(int fd, std::FILE* out);

}  // namespace velorn::cli
