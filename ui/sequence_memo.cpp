/*
 * Measures the text a paste or drop would leave before Qt inserts it.
 */
#include "ui/sequence_memo.h"

#include <QMimeData>
#include <QTextDocument>

void SequenceMemo::insertFromMimeData(const QMimeData* source) {
  if (source && source->hasText()) {
    // characterCount() includes the final paragraph separator; the selection is about to be
    // replaced.
    const qsizetype kept = document()->characterCount() - 1 - textCursor().selectedText().size();
    if (kept + source->text().size() > kMaxLength) {
      emit insertRefused();
      return;
    }
  }
  QPlainTextEdit::insertFromMimeData(source);
}
