#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/oligo.h"
#include "core/probe.h"

namespace velorn::cli {

// The Oligo page as a record of fields, for one row at a time. The typed
// sequence is a view into the caller's buffer; the other fields keep their
// storage from row to row, so a stream of rows does not allocate.
class OligoRecord final : public OligoPage {
 public:
  OligoRecord(std::string sel, std::string amorces);

  void setSequence(std::string_view typed) { seq_ = typed; }
  const std::string& field(OligoField f) const { return fields_[static_cast<std::size_t>(f)]; }
  bool tmButtonVisible() const { return button_; }
  const std::vector<std::string>& messages() const { return messages_; }

  std::string_view getText(OligoField f) override;
  void setText(OligoField f, std::string_view text) override;
  void setTmButtonVisible(bool visible) override { button_ = visible; }
  void showMessage(std::string_view text) override { messages_.emplace_back(text); }

 private:
  std::string_view seq_;
  std::array<std::string, 11> fields_;
  bool button_ = false;
  std::vector<std::string> messages_;
};

// The Probe page of a freshly started window, as a record: SSC mode with
// "1" x SSC and "0.195" M, everything else empty. Writing gc_long or len_long
// runs their change handlers nested, as the window's edit fields do; the
// type* calls do what typing into a field does.
class ProbeRecord final : public ProbePage {
 public:
  ProbeState state;

  void typeSsc(std::string_view text);
  void typeSalt(std::string_view text);  // in salt mode
  void typeFormamide(std::string_view text);
  void typeGc(std::string_view text);
  void typeLength(std::string_view text);
  // Pastes lines into the empty memo: the memo's change runs the analysis.
  void paste(std::vector<std::string_view> lines);
  // The same analysis from sums gathered while the text streamed past.
  void analyse(const ProbeSums& sums);

  const std::string& field(ProbeField f) const { return fields_[static_cast<std::size_t>(f)]; }
  const std::string& saltLong() const { return saltLong_; }

  std::size_t lineCount() override { return lines_.size(); }
  std::string_view getLine(std::size_t index) override { return lines_[index]; }
  std::string_view getText(ProbeField f) override { return field(f); }
  void setText(ProbeField f, std::string_view text) override;

 private:
  bool saltMode_ = false;
  std::vector<std::string_view> lines_;
  std::array<std::string, 6> fields_{"1", "", "", "", "", ""};
  std::string saltLong_ = "0.195";
};

}  // namespace velorn::cli
