/*
 * Keeps page fields in memory and logs reads, writes and messages in the order they happen. On the
 * probe page a changed gc_long or len_long calls its handler, which is handed the page and may
 * write to it, so setText() can be entered from within itself; depth_ counts that nesting and log
 * entries show it as leading '>' signs. setMemo() and typeInto() stand for the user's actions and
 * add no log entry of their own.
 */
#include "recording_pages.h"

namespace velorn::testing {

RecordingOligoPage::RecordingOligoPage(std::string seq, std::string sel, std::string amorces) {
  fields_[OligoField::seq] = std::move(seq);
  fields_[OligoField::sel] = std::move(sel);
  fields_[OligoField::amorces] = std::move(amorces);
}

std::string_view RecordingOligoPage::getText(OligoField field) {
  log_.push_back("get " + std::string(OligoFieldName(field)));
  return fields_[field];
}

void RecordingOligoPage::setText(OligoField field, std::string_view text) {
  log_.push_back("set " + std::string(OligoFieldName(field)) + "=" + std::string(text));
  fields_[field] = std::string(text);
}

void RecordingOligoPage::setTmButtonVisible(bool visible) {
  log_.push_back(visible ? "button shown" : "button hidden");
  buttonVisible_ = visible;
}

void RecordingOligoPage::showMessage(std::string_view text) {
  log_.push_back("message " + std::string(text));
}

std::vector<std::string> RecordingOligoPage::messages() const {
  std::vector<std::string> out;
  for (const std::string& entry : log_) {
    // "message " is 8 characters long, so substr(8) leaves the bare text.
    if (entry.rfind("message ", 0) == 0) out.push_back(entry.substr(8));
  }
  return out;
}

std::string_view RecordingProbePage::getText(ProbeField field) {
  log_.push_back(std::string(depth_, '>') + "get " + std::string(ProbeFieldName(field)));
  return fields_[field];
}

void RecordingProbePage::setText(ProbeField field, std::string_view text) {
  std::string& current = fields_[field];
  // An unchanged text leaves no entry and runs no handler, which also lets handlers that write to
  // each other's fields come to rest.
  if (current == text) return;
  log_.push_back(std::string(depth_, '>') + "set " + std::string(ProbeFieldName(field)) + "=" +
                 std::string(text));
  current = std::string(text);
  ++depth_;
  if (field == ProbeField::gc_long) GcFieldChanged(*this, state, current);
  if (field == ProbeField::len_long) LengthFieldChanged(*this, state, current);
  --depth_;
}

void RecordingProbePage::setMemo(const std::string& text) {
  lines_ = SplitMemoLines(text);
  AnalyseProbe(*this, state);
}

void RecordingProbePage::typeInto(ProbeField field, std::string text) {
  if (fields_[field] == text) return;
  fields_[field] = std::move(text);
  // The handler gets a copy because it may set this very field while it still reads the text.
  const std::string copy = fields_[field];
  switch (field) {
    case ProbeField::gc_long:
      GcFieldChanged(*this, state, copy);
      break;
    case ProbeField::len_long:
      LengthFieldChanged(*this, state, copy);
      break;
    case ProbeField::ssc:
    case ProbeField::fa:
      ProbeTm(*this, state);
      break;
    default:
      break;
  }
}

std::vector<std::string> SplitMemoLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      // CR LF is one break: "a\r\nb" gives "a" and "b", without an empty line between them.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
      open = true;
    }
  }
  // Only an unfinished line is added: "a\n" gives one line, "a\n\n" gives "a" and an empty one.
  if (open) lines.push_back(line);
  return lines;
}

}  // namespace velorn::testing
