#include "ui/fields.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

#include "core/cp1252.h"

namespace velorn {

std::string ToCoreText(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString FromCoreText(std::string_view bytes) {
  const std::string utf8 = Cp1252ToUtf8(bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

EditField::EditField(QLineEdit& edit) : edit_(edit), last_(edit.text()) {
  QObject::connect(&edit_, &QLineEdit::textChanged, &edit_,
                   [this](const QString& text) { textChangedByQt(text); });
}

std::string_view EditField::text() {
  bytes_ = ToCoreText(edit_.text());
  return bytes_;
}

void EditField::setText(std::string_view bytes) {
  setQtText(FromCoreText(bytes));
}

void EditField::setQtText(const QString& text) {
  if (text == edit_.text()) return;
  {
    // The handler is called directly below, so that nothing of Qt lies
    // between a write and the handler it starts.
    const QSignalBlocker blocker(edit_);
    edit_.setText(text);
  }
  last_ = edit_.text();
  if (handler_) handler_();
}

void EditField::textChangedByQt(const QString& text) {
  // Typing a letter over the same selected letter reports a change that is none.
  if (text == last_) return;
  last_ = text;
  if (handler_) handler_();
}

void MemoLines::assign(const QString& text) {
  bytes_ = ToCoreText(text);
  spans_.clear();
  std::size_t start = 0;
  while (start < bytes_.size()) {
    std::size_t end = bytes_.find('\n', start);
    if (end == std::string::npos) end = bytes_.size();
    spans_.emplace_back(start, end - start);
    start = end + 1;
  }
}

std::string_view MemoLines::line(std::size_t index) const {
  const auto [offset, length] = spans_.at(index);
  return std::string_view(bytes_).substr(offset, length);
}

std::vector<std::string> MemoLines::toVector() const {
  std::vector<std::string> lines;
  lines.reserve(spans_.size());
  for (std::size_t index = 0; index < spans_.size(); ++index) lines.emplace_back(line(index));
  return lines;
}

MemoField::MemoField(QPlainTextEdit& memo) : memo_(memo), last_(text()) {
  // QPlainTextEdit reports a change on every write, even of the same text.
  QObject::connect(&memo_, &QPlainTextEdit::textChanged, &memo_, [this] { textChangedByQt(); });
}

QString MemoField::text() const {
  // toPlainText() would turn non-breaking spaces into blanks; the raw text
  // keeps every character and marks paragraph ends with U+2029.
  QString raw = memo_.document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, u'\n');
  raw.replace(QChar::LineSeparator, u'\n');
  return raw;
}

bool MemoField::isEmpty() const {
  return memo_.document()->isEmpty();
}

void MemoField::setText(const QString& text) {
  if (text == this->text()) return;
  {
    const QSignalBlocker blocker(memo_);
    memo_.setPlainText(text);
  }
  last_ = this->text();
  if (handler_) handler_();
}

void MemoField::clear() {
  const QSignalBlocker blocker(memo_);
  memo_.clear();
  last_.clear();
}

void MemoField::appendLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  QTextCursor cursor(memo_.document());
  cursor.movePosition(QTextCursor::End);
  if (!handler_) {
    // Nobody watches this memo: one edit gives the same text, much faster.
    QString all;
    for (const std::string& line : lines) {
      all += FromCoreText(line);
      all += u'\n';
    }
    const QSignalBlocker blocker(memo_);
    cursor.insertText(all);
    last_ = text();
    return;
  }
  for (const std::string& line : lines) {
    {
      const QSignalBlocker blocker(memo_);
      cursor.insertText(FromCoreText(line) + u'\n');
    }
    last_ = text();
    handler_();
  }
}

void MemoField::appendLinesQuietly(const std::vector<std::string>& lines) {
  // Without a handler appendLines makes one edit, and keeps last_ in step.
  std::function<void()> handler = std::exchange(handler_, nullptr);
  try {
    appendLines(lines);
  } catch (...) {
    handler_ = std::move(handler);
    throw;
  }
  handler_ = std::move(handler);
}

void MemoField::textChangedByQt() {
  if (!handler_) return;
  QString now = text();
  if (now == last_) return;
  last_ = std::move(now);
  handler_();
}

}  // namespace velorn
