#pragma once

// The template as the user pastes, types or opens it: plain bases, or one
// FASTA record. Line breaks, blanks and digits (the numbering of GenBank and
// EMBL listings) are skipped; U reads as T. Anything else is refused with
// the reason and where it is, so that the user can mend the text they see.

#include <QString>
#include <string>

namespace velorn::design_window {

// Longer templates go to velorn-calc design: the window designs while the
// user marks, and its time and memory grow with the length.
inline constexpr int kMaxTemplateBases = 200000;

struct TemplateText {
  std::string id;     // the FASTA name (up to the first blank), or empty
  std::string bases;  // upper case; empty when `problem` is set
  QString problem;    // one sentence; empty when the template can be used
};
TemplateText ReadTemplateText(const QString& text);

// The template position (0-based, counting bases only) of the character at
// `offset` in `text`: the number of bases before it. Header lines count no
// bases.
int BaseIndexAt(const QString& text, int offset);
// The offset in `text` of the base at template position `base` (0-based);
// text.size() past the last base.
int OffsetOfBase(const QString& text, int base);

}  // namespace velorn::design_window
