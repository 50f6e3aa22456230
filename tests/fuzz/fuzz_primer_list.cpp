// The Primer check window's primer lists and pastes: any bytes read as a
// list file are primers with normalised sequences and one-line names, the
// lines left out are real line numbers, and what is read is saved and read
// back unchanged (but for primers the list format cannot tell from its own
// header or conditions line, and empty ones).
#include <QString>
#include <cstdint>
#include <exception>
#include <filesystem>

#include "fuzz_support.h"
#include "ui/primer_check/conditions_panel.h"
#include "ui/primer_check/paste_parser.h"
#include "ui/primer_check/primer_export.h"
#include "ui/primer_check/primer_list.h"

using namespace velorn;
using namespace velorn::fuzz;
using namespace velorn::primer_check;

namespace {

bool keptByTheFormat(const PrimerInput& primer) {
  if (primer.name.isEmpty() && primer.sequence.isEmpty()) return false;
  if (IsConditionsLine(primer.name)) return false;
  const QString title = primer.sequence.toLower();
  return title != QLatin1String("seq") && !title.startsWith(QLatin1String("sequence"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MemoryFile file(AsText(data, size));
  QString text;
  try {
    text = ReadListFile(file.path());
  } catch (const std::exception&) {
    return 0;
  }
  const ParsedPrimers parsed = ReadPrimers(text);
  const int lines = static_cast<int>(text.count(u'\n') + text.count(u'\r') + 1);
  int previous = 0;
  for (int line : parsed.unreadableLines) {
    VELORN_FUZZ_CHECK(line > previous && line <= lines);
    previous = line;
  }
  QList<PrimerInput> kept;
  for (const PrimerInput& primer : parsed.primers) {
    VELORN_FUZZ_CHECK(primer.sequence == NormaliseSequence(primer.sequence));
    VELORN_FUZZ_CHECK(primer.name == primer.name.trimmed());
    VELORN_FUZZ_CHECK(!primer.name.contains(u'\t') && !primer.name.contains(u'\n') &&
                      !primer.name.contains(u'\r'));
    if (keptByTheFormat(primer)) kept << primer;
  }
  const std::filesystem::path scratch = ScratchDir() / "primer-check-rows.tsv";
  SaveLines(scratch, ListLines(kept, ListFormat::tsv));
  VELORN_FUZZ_CHECK(ReadSessionRows(scratch) == kept);
  return 0;
}
