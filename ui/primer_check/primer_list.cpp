/*
 * Converts primers to the lines of a list file and reads such files back as text or as rows.
 * ListFormatOf picks the format from the file name, ListLines writes it, and ReadListFile decodes
 * any list for the parser. ReadSessionRows builds on ReadListFile but is strict: a wrong header or
 * one unreadable line fails the whole file.
 */
#include "ui/primer_check/primer_list.h"

#include <QStringDecoder>
#include <string>

#include "core/errors.h"
#include "io/text_file.h"

namespace velorn::primer_check {
namespace {

// Written by ListLines and demanded by ReadSessionRows, so changing it makes session files already
// saved unreadable.
const QString kListHeader = QStringLiteral("Name\tSequence");

// A tab or line break in a name would shift the columns; the table never
// keeps one, so this changes nothing that round-trips.
QString oneField(QString text) {
  for (QChar& c : text) {
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  }
  return text;
}

}  // namespace

ListFormat ListFormatOf(const std::filesystem::path& path) {
  // Lower-cased, so "X.FA" counts as FASTA too.
  const QString extension = QString::fromStdString(path.extension().string()).toLower();
  for (const char* fasta : {".fa", ".fasta", ".fas", ".fna"}) {
    if (extension == QLatin1String(fasta)) return ListFormat::fasta;
  }
  return ListFormat::tsv;
}

QStringList ListLines(const QList<PrimerInput>& primers, ListFormat format) {
  QStringList lines;
  if (format == ListFormat::tsv) lines << kListHeader;
  for (const PrimerInput& primer : primers) {
    if (format == ListFormat::fasta) {
      lines << u'>' + oneField(primer.name) << primer.sequence;
    } else {
      lines << oneField(primer.name) + u'\t' + oneField(primer.sequence);
    }
  }
  return lines;
}

QString ReadListFile(const std::filesystem::path& path) {
  TextFileReader reader(path, kMaxListBytes, "File too large for a primer list: more than 64 MB");
  std::string bytes;
  while (!reader.eof()) {
    bytes += reader.readLine();
    // The last line gets its line end too, so a file holding the header alone passes the test in
    // ReadSessionRows.
    bytes += '\n';
  }
  QStringDecoder utf8(QStringDecoder::Utf8);
  // The assignment to a QString runs the decoding; hasError() means something only after it.
  QString text = utf8(QByteArray::fromStdString(bytes));
  if (utf8.hasError()) {
    QStringDecoder ansi("Windows-1252");
    // Latin-1 stands in where Qt has no Windows-1252 decoder.
    text = ansi.isValid() ? ansi(QByteArray::fromStdString(bytes))
                          : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

QList<PrimerInput> ReadSessionRows(const std::filesystem::path& path) {
  // No file gives an empty list, not an error, so a first start differs from a damaged file.
  if (!FileExists(path)) return {};
  const QString text = ReadListFile(path);
  if (!text.startsWith(kListHeader + u'\n')) {
    throw PlatformError("it is not a list of primers as the window writes it");
  }
  const ParsedPrimers parsed = ReadPrimers(text);
  if (!parsed.unreadableLines.isEmpty()) {
    throw PlatformError("line " + std::to_string(parsed.unreadableLines.front()) +
                        " cannot be read");
  }
  return parsed.primers;
}

}  // namespace velorn::primer_check
