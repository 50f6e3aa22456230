// Documents: reading never fails on a regular file, the header test is exact,
// and what is read is written and read back unchanged.
#include <cstdint>
#include <filesystem>

#include "fuzz_support.h"
#include "io/documents.h"

using namespace velorn;
using namespace velorn::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = AsText(data, size);
  const MemoryFile file(bytes);
  const std::vector<std::string> lines = ReferenceLines(bytes);
  const bool header = !lines.empty() && lines.front() == kDocumentHeader;

  const std::optional<OligoDocument> oligo = ReadOligoDocument(file.path());
  const std::optional<SequenceDocument> sequence = ReadSequenceDocument(file.path());
  VELORN_FUZZ_CHECK(oligo.has_value() == header);
  VELORN_FUZZ_CHECK(sequence.has_value() == header);
  if (!header) return 0;
  // A line past the end counts as empty, so a file with the header alone must give an empty name
  // and seq.
  auto line = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string(); };
  VELORN_FUZZ_CHECK(oligo->name == line(1) && oligo->seq == line(2));
  VELORN_FUZZ_CHECK(sequence->name == line(1));
  // The min keeps the start inside the vector: with the header alone it is 1, which is end(), and
  // the expected list is empty.
  VELORN_FUZZ_CHECK(sequence->lines ==
                    std::vector<std::string>(lines.begin() + std::min<std::size_t>(2, lines.size()),
                                             lines.end()));

  // Both round trips share this path, so the sequence document is read back before the oligo
  // document is written over it.
  const std::filesystem::path scratch = ScratchDir() / "doc.seq";
  WriteSequenceDocument(scratch, *sequence);
  const std::optional<SequenceDocument> again = ReadSequenceDocument(scratch);
  VELORN_FUZZ_CHECK(again && again->name == sequence->name && again->lines == sequence->lines);
  WriteOligoDocument(scratch, *oligo);
  const std::optional<OligoDocument> oligoAgain = ReadOligoDocument(scratch);
  VELORN_FUZZ_CHECK(oligoAgain && oligoAgain->name == oligo->name && oligoAgain->seq == oligo->seq);
  return 0;
}
