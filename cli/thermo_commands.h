#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/conditions_options.h"
#include "cli/sequence_input.h"
#include "core/thermo/conditions.h"
#include "core/thermo/structure.h"

namespace CLI {
class App;
}
namespace velorn::thermo {
class DuplexModel;
}

// The thermodynamics commands: tm, hairpin, dimer and check. Each row is
// computed by a pure function of the options and one input record, so rows
// can be computed in any order and on any thread; Run* stream them.
namespace velorn::cli {

struct TmOptions : ThermoOptions {
  thermo::NnTable table = thermo::NnTable::santalucia1998;
  thermo::SaltCorrection correction = thermo::SaltCorrection::santalucia;
};

struct HairpinOptions : ThermoOptions {
  thermo::StructureRank rank = thermo::StructureRank::tm;
};

// check: the duplex Tm with the santalucia correction always, the table chosen.
struct CheckOptions : TmOptions {
  std::optional<double> anneal;  // degrees C, for the bound column
};

struct DimerOptions : ThermoOptions {
  thermo::DimerMode mode = thermo::DimerMode::any;
  thermo::StructureRank rank = thermo::StructureRank::tm;
};

// Each Add* registers the command with its options on `app`; Run* returns the
// exit status, errors going to `err` as one line.
CLI::App* AddTmCommand(CLI::App& app, TmOptions& options);
CLI::App* AddHairpinCommand(CLI::App& app, HairpinOptions& options);
CLI::App* AddDimerCommand(CLI::App& app, DimerOptions& options);
CLI::App* AddCheckCommand(CLI::App& app, CheckOptions& options);
// --table, for tm and check.
void AddDuplexModelOptions(CLI::App& command, TmOptions& options);

int RunTm(const TmOptions& options, int inputFd, std::FILE* out, std::FILE* err);
int RunHairpin(const HairpinOptions& options, int inputFd, std::FILE* out, std::FILE* err);
int RunDimer(const DimerOptions& options, int inputFd, std::FILE* out, std::FILE* err);
int RunCheck(const CheckOptions& options, int inputFd, std::FILE* out, std::FILE* err);

// One row's fields from one record (its text as typed), or false with the
// reason in `error`.
//   tm:      name seq len tm dh ds dg tm_min tm_max
//   hairpin: name seq dg tm structure (JSON: forms after tm)
//   dimer:   name seq1 seq2 dg tm structure start1 end1 start2 end2 (the text
//            holds SEQ1 TAB SEQ2; JSON: forms after tm)
//   check:   name seq len gc tm hairpin_dg hairpin_tm self_any_dg self_any_tm
//            self_end_dg self_end_tm tm_min tm_max end_stability [bound]
//            ext260 nmol_per_od ug_per_od
// The overloads with a DuplexModel take it built once for the options.
// `structure` is StructureOneLine, or for JSON the drawing's lines joined by LF.
bool TmRow(const TmOptions& options, const InputRecord& record, std::vector<std::string>& fields,
           std::string& error);
bool TmRow(const TmOptions& options, const thermo::DuplexModel& model, const InputRecord& record,
           std::vector<std::string>& fields, std::string& error);
bool HairpinRow(const HairpinOptions& options, const InputRecord& record,
                std::vector<std::string>& fields, std::string& error);
bool DimerRow(const DimerOptions& options, const InputRecord& record,
              std::vector<std::string>& fields, std::string& error);
bool CheckRow(const CheckOptions& options, const InputRecord& record,
              std::vector<std::string>& fields, std::string& error);
bool CheckRow(const CheckOptions& options, const thermo::DuplexModel& model,
              const InputRecord& record, std::vector<std::string>& fields, std::string& error);

// Degenerate primers, for tm and check: reads IUPAC letters (at least 2);
// whether all are plain; the Tm range into two empty fields, or false with
// "too degenerate" past thermo::kMaxDuplexVariants.
bool ReadDegenerateBases(std::string_view typed, std::string& bases, std::string& error);
bool IsPlain(std::string_view bases);
bool AppendTmRange(std::string_view bases, const thermo::DuplexModel& model, std::string& tmMin,
                   std::string& tmMax, std::string& error);

// Shared by the commands: reads `typed` into plain bases of the length a
// command accepts, or false with the reason.
bool ReadBases(std::string_view typed, std::size_t minimum, std::size_t maximum, std::string& bases,
               std::string& error);

// False, with the reason on `err` as one line, when the conditions cannot be
// used; every command checks them before it reads anything.
bool ConditionsUsable(const ThermoOptions& options, std::FILE* err);
// The table every command writes: the options' format and threads, its
// columns, JSON rows carrying the conditions (then `jsonMembers`, e.g.
// ",\"mode\":\"any\""), and `jsonLinesColumn` written as an array of lines.
TableLayout ThermoTableLayout(const ThermoOptions& options, std::vector<std::string> columns,
                              const std::string& jsonMembers = {},
                              std::size_t jsonLinesColumn = static_cast<std::size_t>(-1));

// dG and Tm with two decimals, both empty when no structure forms.
void AppendStructureFigures(const thermo::Structure& structure, std::vector<std::string>& fields);
// The rank option of hairpin and dimer.
void AddRankOption(CLI::App& command, thermo::StructureRank& rank);
// The structure column: one line for TSV and CSV, the drawing's lines for JSON.
std::string StructureText(const thermo::Structure& structure, Format format);

}  // namespace velorn::cli
