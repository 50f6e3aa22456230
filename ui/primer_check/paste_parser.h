#pragma once

// Primers out of pasted text or a list file. Read, one primer a line unless
// FASTA:
//   NAME<TAB>SEQ<TAB>...  tab-separated columns (a spreadsheet's rows, the
//   NAME,SEQ,...          window's own Copy) or comma-separated ones (CSV,
//                         quotes as RFC 4180). The sequence is the column
//                         whose header says "Sequence", else the longest
//                         column made of bases only; the name is the column
//                         headed "Name" (or "Primer", "Oligo", "ID"), else the
//                         first column before the sequence that is not empty
//                         (none: no name). A row of two
//                         columns with no column of bases is NAME and SEQ, so
//                         the table shows what is wrong with the sequence.
//   a header row          a row with a column headed "Sequence": it names the
//                         columns of the rows below it and is not a primer
//   our conditions line   skipped, wherever it is (the window's Copy puts it
//                         first, its CSV last)
//   SEQ                   the whole line is the sequence (blanks inside dropped)
//   NAME SEQ              the name, then the sequence: the longest tail of
//                         blank-separated words made of the letters A, C, G,
//                         T, U only, so "GAPDH fwd ACGT TGCA" is named "GAPDH
//                         fwd" (and with no such tail, the last word)
//   >NAME, then lines     FASTA: the header names the sequence on the lines
//                         below it, up to the next header
// Blank lines and a byte-order mark are skipped. Sequences come out as
// NormaliseSequence gives them (upper case but for a 5' tail, no blanks); letters that are not
// bases are kept, so the table shows why the row fails. A row of columns in which no sequence can
// be found is left out and named in `unreadable`.

#include <QList>
#include <QString>
#include <QStringList>

namespace velorn::primer_check {

struct PrimerInput {
  QString name;
  QString sequence;
  bool operator==(const PrimerInput&) const = default;
};

struct ParsedPrimers {
  QList<PrimerInput> primers;
  QList<int> unreadableLines;  // 1-based line numbers of the rows left out
};

ParsedPrimers ReadPrimers(const QString& text);
// The primers alone.
QList<PrimerInput> ParsePrimers(const QString& text);

// Without blanks (spaces, tabs, line breaks) and upper case, but for a 5'
// tail: lower-case letters at the start followed by upper case keep their
// case ("ccgGAATTC"), so the table knows which part anneals. How the table
// keeps a typed sequence.
QString NormaliseSequence(const QString& typed);

// Whether a text, blanks aside, is made of the letters A, C, G, T and U only
// (either case): what the table takes for a sequence.
bool IsBases(const QString& text);

// The fields of one CSV line (RFC 4180 quoting; a line break cannot occur
// inside a field here, since the line is already one line).
QStringList SplitCsvLine(const QString& line);

// The "(A, C, G, T or U)" every message about a letter that is not a base ends with.
inline constexpr const char* kBasesNamed = "(A, C, G, T or U)";

}  // namespace velorn::primer_check
