/*
 * Runs the page's analysis without a window and turns its text fields into numbers. A sheet object
 * takes the page's place: the analysis reads the typed sequence and concentrations from it and
 * writes its results back as strings, which are then moved into an OligoFields record. MakeOligo
 * takes that record over and parses the figures.
 */
#include "python/oligo_result.h"

#include <array>
#include <charconv>

#include "core/oligo.h"

namespace velorn::python {
namespace {

// The Oligo page, for one analysis: the typed sequence and concentrations in,
// the fields out.
class OligoSheet final : public OligoPage {
 public:
  // Keeps a view and two references, not copies, so the caller's texts must outlive the sheet.
  OligoSheet(std::string_view typed, const std::string& salt, const std::string& primer)
      : typed_(typed), salt_(salt), primer_(primer) {}
  std::string_view getText(OligoField field) override {
    if (field == OligoField::seq) return typed_;
    if (field == OligoField::sel) return salt_;
    if (field == OligoField::amorces) return primer_;
    // The three inputs above come from the caller's texts, so a setText on one of them would not
    // show up here.
    return fields_[static_cast<std::size_t>(field)];
  }
  void setText(OligoField field, std::string_view text) override {
    fields_[static_cast<std::size_t>(field)].assign(text);
  }
  void setTmButtonVisible(bool visible) override { degenerate_ = visible; }
  // The concentrations are checked before any analysis.
  void showMessage(std::string_view) override {}

  std::string& field(OligoField field) { return fields_[static_cast<std::size_t>(field)]; }
  bool degenerate() const { return degenerate_; }

 private:
  std::string_view typed_;
  const std::string& salt_;
  const std::string& primer_;
  // Indexed by the value of OligoField without a check, so it needs a slot for the largest value.
  std::array<std::string, 11> fields_;
  bool degenerate_ = false;
};

double parseDouble(std::string_view text) {
  // from_chars leaves the value alone when it fails, so an unreadable text gives 0.
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

long long parseInteger(std::string_view text) {
  long long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// "12.34" gives 12.34; any other text (empty, "not determined") nothing.
std::optional<double> oneNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "12.34 - 56.78" gives both; any other text nothing.
std::optional<std::pair<double, double>> twoNumbers(std::string_view text) {
  // The blanks tell the dash from a minus sign: "-60.28 - -40.11" splits into -60.28 and -40.11,
  // while "-60.20" has no match.
  const std::size_t dash = text.find(" - ");
  if (dash == std::string_view::npos) return std::nullopt;
  const auto low = oneNumber(text.substr(0, dash));
  const auto high = oneNumber(text.substr(dash + 3));
  if (!low || !high) return std::nullopt;
  return std::make_pair(*low, *high);
}

}  // namespace

OligoFields AnalyseOligoFields(std::string_view typed, const std::string& salt,
                               const std::string& primer) {
  using F = OligoField;
  OligoSheet sheet(typed, salt, primer);
  AnalyseOligo(sheet, false);
  OligoFields out;
  // Taken out before the second run writes the range into the same field.
  out.melt = std::move(sheet.field(F::melt));
  // The range needs the button pressed: a second run, for degenerate oligos only.
  if (sheet.degenerate()) AnalyseOligo(sheet, true);
  out.meltRange = sheet.degenerate() ? std::move(sheet.field(F::melt)) : out.melt;
  out.seqIupac = std::move(sheet.field(F::seq_iupac));
  out.rev = std::move(sheet.field(F::rev));
  out.mw = std::move(sheet.field(F::mw));
  out.mec = std::move(sheet.field(F::mec));
  out.len = std::move(sheet.field(F::len));
  out.gc = std::move(sheet.field(F::gc));
  out.gcgchecksum = std::move(sheet.field(F::gcgchecksum));
  return out;
}

Oligo MakeOligo(OligoFields&& f) {
  Oligo o;
  // Both texts are parsed before they are moved away below.
  o.tm = oneNumber(f.melt);
  o.tmRange = twoNumbers(f.meltRange);
  // A plain "68.84" becomes (68.84, 68.84).
  if (!o.tmRange && o.tm) o.tmRange = std::make_pair(*o.tm, *o.tm);
  o.seqIupac = std::move(f.seqIupac);
  o.rev = std::move(f.rev);
  o.melt = std::move(f.melt);
  o.meltRange = std::move(f.meltRange);
  o.mw = parseDouble(f.mw);
  o.gc = parseDouble(f.gc);
  o.mec = parseInteger(f.mec);
  o.len = parseInteger(f.len);
  o.gcgchecksum = parseInteger(f.gcgchecksum);
  return o;
}

std::string TypedNumber(double value) {
  // The shortest form of a double needs at most 24 characters; to_chars adds no terminator, hence
  // the end pointer.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace velorn::python
