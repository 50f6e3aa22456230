#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/oligo.h"
#include "core/probe.h"

namespace velorn::testing {

// An Oligo page that keeps its fields in memory and logs every operation in
// order: "get seq", "set mw=1235.81", "button shown", "message Bad salt concentration!".
class RecordingOligoPage : public OligoPage {
 public:
  RecordingOligoPage(std::string seq, std::string sel = "50", std::string amorces = "250");

  std::string_view getText(OligoField field) override;
  void setText(OligoField field, std::string_view text) override;
  void setTmButtonVisible(bool visible) override;
  void showMessage(std::string_view text) override;

  const std::string& text(OligoField field) const { return fields_.at(field); }
  bool buttonVisible() const { return buttonVisible_; }
  const std::vector<std::string>& log() const { return log_; }
  std::vector<std::string> messages() const;
  void clearLog() { log_.clear(); }
  void type(OligoField field, std::string text) { fields_[field] = std::move(text); }

 private:
  std::map<OligoField, std::string> fields_;
  bool buttonVisible_ = false;
  std::vector<std::string> log_;
};

// A Probe page with the window's change handlers of gc_long and len_long: a
// setText that changes one of them runs the handler before returning, nested,
// exactly as the edit fields' change events do. Every operation is logged.
class RecordingProbePage : public ProbePage {
 public:
  RecordingProbePage() = default;

  std::size_t lineCount() override { return lines_.size(); }
  std::string_view getLine(std::size_t index) override { return lines_.at(index); }
  std::string_view getText(ProbeField field) override;
  void setText(ProbeField field, std::string_view text) override;

  // What the user does: replace the memo (the memo's change runs the
  // analysis, as the page does) or type a whole new text into a field.
  void setMemo(const std::string& text);
  void typeInto(ProbeField field, std::string text);

  const std::string& text(ProbeField field) { return fields_[field]; }
  ProbeState state;
  std::vector<std::string>& log() { return log_; }

 private:
  std::vector<std::string> lines_;
  std::map<ProbeField, std::string> fields_{{ProbeField::ssc, "1"}};
  std::vector<std::string> log_;
  int depth_ = 0;
};

// Splits text into memo lines: at CR LF (a lone CR or LF too); a break at the
// very end starts no further line.
std::vector<std::string> SplitMemoLines(const std::string& text);

}  // namespace velorn::testing
