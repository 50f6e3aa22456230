#pragma once

// The binding layer between the window's Qt fields and the core.
//
// Two rules hold here once, for every field, so that no handler re-checks them:
// - Text crosses between Qt and the core only through ToCoreText and
//   FromCoreText, as Windows-1252 bytes.
// - A field's change handler runs exactly when its text really changes,
//   whoever changed it: at once for the user's edits, and nested inside
//   setText for writes from code. Setting the same text runs nothing, emptying
//   a memo from code runs nothing, appending lines to it runs the handler.

#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

namespace velorn {

// The longest text a one-line field takes: far beyond any oligo, short
// enough for a keystroke to stay quick.
inline constexpr int kMaxEditLength = 65535;

// Qt text to Windows-1252 bytes; a character the code page cannot hold becomes "?".
std::string ToCoreText(const QString& text);
// Windows-1252 bytes to Qt text; every byte survives the round trip.
QString FromCoreText(std::string_view bytes);

class EditField {
 public:
  explicit EditField(QLineEdit& edit);
  EditField(const EditField&) = delete;
  EditField& operator=(const EditField&) = delete;

  // The handler runs after each real change of the text; none by default.
  void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }
  QLineEdit& widget() const { return edit_; }

  // The text as bytes; the view stays valid until the next call.
  std::string_view text();
  void setText(std::string_view bytes);

 private:
  void setQtText(const QString& text);
  void textChangedByQt(const QString& text);

  QLineEdit& edit_;
  QString last_;
  std::string bytes_;
  std::function<void()> handler_;
};

// A memo's text as core lines: the text split at its line breaks, where a
// break at the very end begins no further line.
class MemoLines {
 public:
  void assign(const QString& text);
  std::size_t count() const { return spans_.size(); }
  std::string_view line(std::size_t index) const;
  std::vector<std::string> toVector() const;

 private:
  std::string bytes_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_;  // offset, length
};

class MemoField {
 public:
  explicit MemoField(QPlainTextEdit& memo);
  MemoField(const MemoField&) = delete;
  MemoField& operator=(const MemoField&) = delete;

  void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }
  QPlainTextEdit& widget() const { return memo_; }

  // The text with "\n" as the line break.
  QString text() const;
  bool isEmpty() const;
  // Replaces the text; runs the handler when it differs.
  void setText(const QString& text);
  // Empties the memo without running the handler.
  void clear();
  // Appends each line followed by a line break; the handler runs after each
  // line, as if the lines were added one at a time.
  void appendLines(const std::vector<std::string>& lines);
  // Appends the lines without running the handler, for a caller that brings
  // the page to the state the handler runs would leave in one pass.
  void appendLinesQuietly(const std::vector<std::string>& lines);

 private:
  void textChangedByQt();

  QPlainTextEdit& memo_;
  QString last_;
  std::function<void()> handler_;
};

}  // namespace velorn
