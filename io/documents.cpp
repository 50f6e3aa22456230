/*
 * Reads and writes the two document kinds, which share a header line and a name line and differ in
 * the body, and sorts the startup argument. Readers check the header before taking anything else;
 * writers work out the file's size before creating a TextFileWriter, so an oversized document
 * fails early.
 */
#include "io/documents.h"

#include <initializer_list>

#include "core/errors.h"
#include "io/text_file.h"

namespace velorn {
namespace {

// One byte more than the header: enough to tell a longer first line from it.
bool ReadDocumentHeader(TextFileReader& file) {
  return file.readLine(kDocumentHeader.size() + 1) == kDocumentHeader;
}

// The size of the file these lines make, each with its CR LF.
std::uint64_t DocumentBytes(std::initializer_list<std::string_view> lines,
                            const std::vector<std::string>& more = {}) {
  std::uint64_t size = 0;
  // The 2 is the CR LF: a 3-character line counts as 5 bytes.
  for (const std::string_view line : lines) size += line.size() + 2;
  for (const std::string& line : more) size += line.size() + 2;
  return size;
}

// What the reader would refuse is not written: no byte of any file changes.
void RefuseWhatCannotBeRead(std::uint64_t size) {
  // A document of exactly kMaxDocumentBytes still passes.
  if (size > kMaxDocumentBytes) throw PlatformError(std::string(kDocumentTooLarge));
}

}  // namespace

std::optional<OligoDocument> ReadOligoDocument(const std::filesystem::path& path) {
  TextFileReader file(path, kMaxDocumentBytes, kDocumentTooLarge);
  if (!ReadDocumentHeader(file)) return std::nullopt;
  OligoDocument document;
  document.name = file.readLine();
  document.seq = file.readLine();
  return document;
}

std::optional<SequenceDocument> ReadSequenceDocument(const std::filesystem::path& path) {
  TextFileReader file(path, kMaxDocumentBytes, kDocumentTooLarge);
  if (!ReadDocumentHeader(file)) return std::nullopt;
  SequenceDocument document;
  document.name = file.readLine();
  while (!file.eof()) document.lines.push_back(file.readLine());
  return document;
}

void WriteOligoDocument(const std::filesystem::path& path, const OligoDocument& document) {
  RefuseWhatCannotBeRead(DocumentBytes({kDocumentHeader, document.name, document.seq}));
  TextFileWriter file(path, TextFileWriter::Mode::replace);
  file.writeLine(kDocumentHeader);
  file.writeLine(document.name);
  file.writeLine(document.seq);
  file.close();
}

void WriteSequenceDocument(const std::filesystem::path& path, const SequenceDocument& document) {
  RefuseWhatCannotBeRead(DocumentBytes({kDocumentHeader, document.name}, document.lines));
  TextFileWriter file(path, TextFileWriter::Mode::replace);
  file.writeLine(kDocumentHeader);
  file.writeLine(document.name);
  for (const std::string& line : document.lines) file.writeLine(line);
  file.close();
}

std::string UpperCaseAnsi(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    const auto byte = static_cast<unsigned char>(c);
    // In these ranges the capital lies 0x20 lower: 0xE9 becomes 0xC9. Without the exception, the
    // division sign 0xF7 would turn into the multiplication sign 0xD7.
    if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)) {
      c = static_cast<char>(byte - 0x20);
    } else if (byte == 0x9A || byte == 0x9C || byte == 0x9E) {
      // These three lie only 0x10 above their capitals: 0x9A becomes 0x8A.
      c = static_cast<char>(byte - 0x10);
    } else if (byte == 0xFF) {
      c = static_cast<char>(0x9F);
    }
  }
  return upper;
}

StartupArgument ClassifyStartupArgument(std::string_view argument) {
  // The search uses the upper-cased copy, so "a.oli" matches too, but a document keeps the
  // original argument, since changing its case could name another file where case matters.
  std::string upper = UpperCaseAnsi(argument);
  if (upper.find(".OLI") != std::string::npos) {
    return {StartupArgument::Kind::document, std::string(argument)};
  }
  return {StartupArgument::Kind::sequence, std::move(upper)};
}

}  // namespace velorn
