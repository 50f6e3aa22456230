#pragma once

// Primers out of pasted text. Accepted, one primer a line unless FASTA:
//   SEQ                 the whole line is the sequence (blanks inside dropped)
//   NAME SEQ            the name, then the sequence; the sequence is the
//                       longest tail of blank-separated words made of the
//                       letters A, C, G, T, U only, so "GAPDH fwd ACGT TGCA" is
//                       named "GAPDH fwd" (and with no such tail, the last
//                       word). Use a TAB when a name is itself such a word.
//   NAME<TAB>SEQ        split at the first TAB
//   >NAME, then lines   FASTA: the header names the sequence on the lines
//                       below it, up to the next header
// Blank lines are skipped. Sequences come out upper case without blanks;
// letters that are not bases are kept, so the table shows why the row fails.

#include <QList>
#include <QString>

namespace velorn::primer_check {

struct PrimerInput {
  QString name;
  QString sequence;
  bool operator==(const PrimerInput&) const = default;
};

QList<PrimerInput> ParsePrimers(const QString& text);

// Upper case without blanks (spaces, tabs, line breaks): how the table keeps
// a typed sequence.
QString NormaliseSequence(const QString& typed);

}  // namespace velorn::primer_check
