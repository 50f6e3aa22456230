#pragma once

// Primer lists as files: what Save list… writes and Open list… reads, and the
// rows of the last session kept beside the window's settings.
//
// Written: tab-separated, a header row "Name<TAB>Sequence" and one primer a
// line; or FASTA (">NAME", then the sequence on one line) for a file named
// *.fa, *.fasta, *.fas or *.fna. Read: whatever ReadPrimers reads, so our CSV
// and our Copy open too. Names and sequences come back exactly, in order.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>

#include "ui/primer_check/paste_parser.h"

namespace velorn::primer_check {

enum class ListFormat { tsv, fasta };

// FASTA for the usual FASTA extensions, tab-separated otherwise.
ListFormat ListFormatOf(const std::filesystem::path& path);

QStringList ListLines(const QList<PrimerInput>& primers, ListFormat format);

// A list file is refused unread above this size.
inline constexpr std::uint64_t kMaxListBytes = 64ull << 20;

// The text of a list file: UTF-8 (a byte-order mark is dropped), or
// Windows-1252 when it is not valid UTF-8. Throws PlatformError as our
// readers do: not a regular file, more than kMaxListBytes, unreadable.
QString ReadListFile(const std::filesystem::path& path);

// The rows of the last session, as ListLines writes them in tsv: an empty
// list for no file. Throws PlatformError when the file is there and cannot be
// read, or is not such a list (`damaged` then says why).
QList<PrimerInput> ReadSessionRows(const std::filesystem::path& path);

}  // namespace velorn::primer_check
