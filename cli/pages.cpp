/*
 * Stores page text and, for the probe, runs what depends on a changed field. SSC and salt are two
 * forms of one value: saltMode_ says which was typed, and the other is derived. Analysis starts
 * from pasted lines or ready sums.
 */
#include "cli/pages.h"

namespace velorn::cli {

OligoRecord::OligoRecord(std::string sel, std::string amorces) {
  fields_[static_cast<std::size_t>(OligoField::sel)] = std::move(sel);
  fields_[static_cast<std::size_t>(OligoField::amorces)] = std::move(amorces);
}

std::string_view OligoRecord::getText(OligoField f) {
  if (f == OligoField::seq) return seq_;
  return fields_[static_cast<std::size_t>(f)];
}

void OligoRecord::setText(OligoField f, std::string_view text) {
  fields_[static_cast<std::size_t>(f)].assign(text);
}

void ProbeRecord::setText(ProbeField f, std::string_view text) {
  std::string& current = fields_[static_cast<std::size_t>(f)];
  // Also ends nesting: a handler that writes back the same text triggers nothing further.
  if (current == text) return;
  current.assign(text);
  if (f == ProbeField::gc_long) GcFieldChanged(*this, state, current);
  if (f == ProbeField::len_long) LengthFieldChanged(*this, state, current);
  if (f == ProbeField::ssc && !saltMode_) {
    saltLong_ = SaltTextFromSscText(current);
    ProbeTm(*this, state);
  }
}

void ProbeRecord::typeSsc(std::string_view text) {
  saltMode_ = false;
  setText(ProbeField::ssc, text);
}

void ProbeRecord::typeSalt(std::string_view text) {
  // Set before the comparison, so typing the initial 0.195 still switches the mode, with SSC left
  // at 1.
  saltMode_ = true;
  if (saltLong_ == text) return;
  saltLong_.assign(text);
  setText(ProbeField::ssc, SscTextFromSaltText(saltLong_));
  // In salt mode setText computes no Tm for ssc, so it is done here, even if the SSC text came out
  // unchanged.
  ProbeTm(*this, state);
}

void ProbeRecord::typeFormamide(std::string_view text) {
  std::string& fa = fields_[static_cast<std::size_t>(ProbeField::fa)];
  if (fa == text) return;
  fa.assign(text);
  ProbeTm(*this, state);
}

void ProbeRecord::typeGc(std::string_view text) {
  setText(ProbeField::gc_long, text);
}
void ProbeRecord::typeLength(std::string_view text) {
  setText(ProbeField::len_long, text);
}

void ProbeRecord::analyse(const ProbeSums& sums) {
  lines_.clear();
  FinishProbeAnalysis(*this, state, sums);
}

void ProbeRecord::paste(std::vector<std::string_view> lines) {
  // Only views are kept, so the caller's text must outlive their use.
  lines_ = std::move(lines);
  AnalyseProbe(*this, state);
}

}  // namespace velorn::cli
