#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velorn {

// First line of both kinds of document; it does not tell them apart.
inline constexpr std::string_view kDocumentHeader = "Velorn - Kestrand 1997";
// The warning for a file whose first line is not exactly the header.
inline constexpr std::string_view kNotVelornDocument =
    "This file is not an Velorn oligonucleotide file!";

// No document the program writes comes near this; a larger file (or a device
// posing as one) is refused before it is read.
inline constexpr std::uint64_t kMaxDocumentBytes = 64ull << 20;
inline constexpr std::string_view kDocumentTooLarge =
    "File too large for a document: more than 64 MB";

// An oligo document (".oli"): the texts of `name` and `seq`, exactly as typed.
struct OligoDocument {
  std::string name;
  std::string seq;
};

// A sequence document (".seq"): the text of `name_long` and the lines of
// `Memo1`, without their line breaks.
struct SequenceDocument {
  std::string name;
  std::vector<std::string> lines;
};

// Reads lines 2 and 3 of a document, whatever its extension (a sequence
// document gives its first sequence line). Lines the file does not have read
// as empty. Returns nothing when line 1 is not exactly kDocumentHeader; throws
// PlatformError when the file cannot be opened or read, is not a regular file
// or holds more than kMaxDocumentBytes. The header test reads no further than
// a header can reach. The whole document is
// read before the caller sets any field, so a failing read changes none.
std::optional<OligoDocument> ReadOligoDocument(const std::filesystem::path& path);

// Reads line 2 and then every further line up to the end of the file: empty
// lines are kept, the line end after the last line adds no line. An oligo
// document gives its sequence as the only line.
std::optional<SequenceDocument> ReadSequenceDocument(const std::filesystem::path& path);

// Write the header, the name line and the body, replacing any file of that
// name only once the new file is complete (see TextFileWriter). A sequence
// document with no lines is the header and the name line. A document the
// readers would refuse as larger than kMaxDocumentBytes is refused with
// kDocumentTooLarge before any file is touched.
void WriteOligoDocument(const std::filesystem::path& path, const OligoDocument& document);
void WriteSequenceDocument(const std::filesystem::path& path, const SequenceDocument& document);

// The first command-line argument, as `create` takes it.
struct StartupArgument {
  enum class Kind {
    document,  // `text` is the argument unchanged: the oligo document to open
    sequence,  // `text` is the upper-cased argument: the new text of `seq`
  };
  Kind kind;
  std::string text;
};

// An argument whose upper-cased copy contains ".OLI" anywhere names an oligo
// document; any other argument becomes the sequence, upper-cased. The text is
// Windows-1252.
StartupArgument ClassifyStartupArgument(std::string_view argument);

// The system's locale-aware upper-casing of a Windows-1252 text: a-z, the
// accented small letters 0xE0-0xFE (not the division sign 0xF7) and the small
// s, oe, z with caron or ligature and y with diaeresis (0x9A, 0x9C, 0x9E, 0xFF)
// get their capitals; sharp s (0xDF) and micro (0xB5), which have none in the
// code page, and every other byte stay.
std::string UpperCaseAnsi(std::string_view text);

}  // namespace velorn
