#pragma once

#include <QPlainTextEdit>

// A memo that refuses a paste or drop that would make its text longer than
// kMaxLength characters, and says so through insertRefused(), instead of
// freezing the window on megabytes of text; what it held stays.
class SequenceMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr qsizetype kMaxLength = qsizetype{1} << 20;

  explicit SequenceMemo(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

 signals:
  void insertRefused();

 protected:
  void insertFromMimeData(const QMimeData* source) override;
};
