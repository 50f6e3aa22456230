// Boulder-IO records: splitting, the tags that persist and those that do
// not, the words of errors and warnings, and the output's shape.
#include "io/boulder_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using velorn::io::ApplyBoulderRecord;
using velorn::io::BoulderState;
using velorn::io::ReadBoulderRecords;
using velorn::io::RunBoulder;

// 113 bases long. The tests that expect primer pairs set PRIMER_PRODUCT_SIZE_RANGE=75-150, of
// which this template has room for products of 75 to 113 bases.
const std::string kTemplate =
    "tattggtgaagcctcaggtagtgcagaatatgaaacttcaggatccagtgggcatgctactggtagtgctgccggccttacaggcattat"
    "ggtggcaaagtcgacagagttta";

// Three shapes of record in one text: two tags with a CR LF and a blank line among them, one tag,
// and a last record with no "=" line after it. The CR and the blank line must not show up in
// lines.
TEST(BoulderRecords, SplitAtEqualsLinesKeepingTheLinesAsRead) {
  const auto records = ReadBoulderRecords("A=1\r\nB=x=y\n\n=\nC=3\n=\nD=4\n");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].lines, (std::vector<std::string>{"A=1", "B=x=y"}));
  // Only the first "=" of a line parts the tag from its value, so B=x=y gives B the value "x=y".
  EXPECT_EQ(records[0].tags[1].second, "x=y");
  EXPECT_TRUE(records[0].terminated);
  EXPECT_TRUE(records[1].terminated);
  EXPECT_FALSE(records[2].terminated);
  // No text and blank lines alone give no record at all, so neither can count as a final record
  // without its "=".
  EXPECT_TRUE(ReadBoulderRecords("").empty());
  EXPECT_TRUE(ReadBoulderRecords("\n\n").empty());
}

TEST(BoulderRecords, PrimerTagsPersistSequenceTagsDoNot) {
  BoulderState state;
  // The second record is a lone "=" line: it still counts as a record, and having no tags it shows
  // just what the state carried over.
  const auto records = ReadBoulderRecords("SEQUENCE_TARGET=10,5\nPRIMER_OPT_SIZE=21\n=\n=\n");
  const auto first = ApplyBoulderRecord(records[0], state);
  EXPECT_EQ(first.request.targets.size(), 1u);
  EXPECT_EQ(state.settings.primer.optSize, 21);
  const auto second = ApplyBoulderRecord(records[1], state);
  EXPECT_TRUE(second.request.targets.empty());
  EXPECT_EQ(state.settings.primer.optSize, 21);
}

// The index comes after the target here, so the shift has to wait until the whole record is read:
// 10 counted from 1 becomes 9 counted from 0.
TEST(BoulderRecords, FirstBaseIndexShiftsThePositionsOfItsOwnRecord) {
  BoulderState state;
  const auto records = ReadBoulderRecords("SEQUENCE_TARGET=10,5\nPRIMER_FIRST_BASE_INDEX=1\n=\n");
  const auto task = ApplyBoulderRecord(records[0], state);
  ASSERT_EQ(task.request.targets.size(), 1u);
  EXPECT_EQ(task.request.targets[0].start, 9);
}

TEST(BoulderRecords, UnsupportedTagsAreNamedInTheWarning) {
  // Starts as true, so the check below also shows that RunBoulder clears the flag on success.
  bool failed = true;
  const std::string out = RunBoulder("SEQUENCE_TEMPLATE=" + kTemplate +
                                         "\nPRIMER_PRODUCT_SIZE_RANGE=75-150\n"
                                         "PRIMER_MISPRIMING_LIBRARY=x\nSEQUENCE_QUALITY=1 2\n=\n",
                                     failed);
  EXPECT_FALSE(failed);
  // Both tags share one warning line, joined by "; " in the order they were read. The leading line
  // break in the search proves that the warning starts a line of its own.
  EXPECT_NE(out.find("\nPRIMER_WARNING=Unsupported tags ignored: PRIMER_MISPRIMING_LIBRARY; "
                     "SEQUENCE_QUALITY\n"),
            std::string::npos)
      << out;
  // A warning does not stop the design: the same record still gets its pairs.
  EXPECT_NE(out.find("PRIMER_PAIR_NUM_RETURNED=5\n"), std::string::npos);
}

// The first record sets the tag, the second only inherits it, and the third sets it back to 0.
// That makes two warnings for three records, and the run still does not count as failed.
TEST(BoulderRecords, SettingsNotActedOnAreNamedInEveryRecordTheyReach) {
  bool failed = true;
  const std::string record =
      "SEQUENCE_TEMPLATE=" + kTemplate + "\nPRIMER_PRODUCT_SIZE_RANGE=75-150\n";
  const std::string out = RunBoulder(record + "PRIMER_MAX_NS_ACCEPTED=1\n=\n" + record + "=\n" +
                                         record + "PRIMER_MAX_NS_ACCEPTED=0\n=\n",
                                     failed);
  EXPECT_FALSE(failed);
  std::size_t warnings = 0;
  // Each search starts one character past the last match, since starting at the match itself would
  // find it for ever.
  for (std::size_t at = out.find("PRIMER_WARNING=Oligos with N are not designed");
       at != std::string::npos; at = out.find("PRIMER_WARNING=Oligos with N", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 2u) << out;
}

// Every row is a bad record with the same good one after it. One failure is enough to set the flag
// for the whole run, even though the second record is designed.
TEST(BoulderRecords, ABadRecordGetsOneErrorLineAndTheOthersGoOn) {
  struct Row {
    const char* record;
    const char* error;
  };
  const Row rows[] = {
      {"SEQUENCE_TEMPLATE=ACGTXACGT\n=\n", "Unrecognized base in input sequence"},
      {"PRIMER_NUM_RETURN=x\n=\n", "Illegal PRIMER_NUM_RETURN value: x"},
      {"PRIMER_PRODUCT_SIZE_RANGE=300-100\n=\n", "Illegal element in PRIMER_PRODUCT_SIZE_RANGE"},
      {"PRIMER_PRODUCT_SIZE_RANGE=abc\n=\n", "Illegal PRIMER_PRODUCT_SIZE_RANGE value: abc"},
      {"PRIMER_TASK=nonsense\n=\n", "Unrecognized PRIMER_TASK"},
      {"SEQUENCE_TARGET=1\n=\n", "Error in SEQUENCE_TARGET input"},
  };
  const std::string good =
      "SEQUENCE_TEMPLATE=" + kTemplate + "\nPRIMER_PRODUCT_SIZE_RANGE=75-150\n=\n";
  for (const Row& row : rows) {
    bool failed = false;
    const std::string out = RunBoulder(std::string(row.record) + good, failed);
    EXPECT_TRUE(failed) << row.record;
    // The first "=" line of the output closes the bad record's answer; the two parts of the text
    // around it are checked separately.
    const std::size_t end = out.find("\n=\n");
    ASSERT_NE(end, std::string::npos);
    const std::string first = out.substr(0, end + 3);
    // With the line break before it and the "=" line right after it, the error has to be a whole
    // line and the last one of its record.
    EXPECT_NE(first.find(std::string("\nPRIMER_ERROR=") + row.error + "\n=\n"), std::string::npos)
        << first;
    // A failed record reports no counts, not even zero.
    EXPECT_EQ(first.find("NUM_RETURNED"), std::string::npos);
    // The record after it is designed with the last good settings.
    EXPECT_NE(out.find("PRIMER_PAIR_NUM_RETURNED=5\n", end), std::string::npos) << row.record;
  }
}

TEST(BoulderRecords, AnInternalOligoWeightWithoutAnInternalOligoIsAnErrorUntilItIsTakenBack) {
  // The weight is a PRIMER_ tag, so it holds for the records after it (the
  // second fails too) until an internal oligo is asked for or it is set to 0.
  const std::string templ =
      "SEQUENCE_TEMPLATE=" + kTemplate + "\nPRIMER_PRODUCT_SIZE_RANGE=75-150\n";
  const char* const kError =
      "PRIMER_ERROR=Internal oligo quality is part of objective function while internal oligo "
      "choice is not required\n";
  struct Row {
    std::string records;
    std::vector<bool> errors;  // per record
  };
  // The first row inherits the weight into its second record and clears it in the third. The
  // second row shows that a negative weight counts too, and that a later record can mend the state
  // by asking for the internal oligo and the right primer. In the last row the weight stands
  // before the tag that allows it, so the check must come after the whole record is read.
  const Row rows[] = {
      {templ + "PRIMER_PAIR_WT_IO_PENALTY=1\n=\n" + templ + "=\n" + templ +
           "PRIMER_PAIR_WT_IO_PENALTY=0\n=\n",
       {true, true, false}},
      {templ + "PRIMER_PAIR_WT_IO_PENALTY=-0.5\nPRIMER_TASK=pick_left_only\n=\n" + templ +
           "PRIMER_PICK_INTERNAL_OLIGO=1\nPRIMER_PICK_RIGHT_PRIMER=1\n=\n",
       {true, false}},
      {templ + "PRIMER_PAIR_WT_IO_PENALTY=1\nPRIMER_PICK_INTERNAL_OLIGO=1\n=\n", {false}},
  };
  for (const Row& row : rows) {
    bool failed = false;
    const std::string out = RunBoulder(row.records, failed);
    // The flag belongs to the run: true as soon as one record of the row is expected to fail.
    EXPECT_EQ(failed, std::find(row.errors.begin(), row.errors.end(), true) != row.errors.end());
    // Walks the output record by record: from is where the current answer starts, and end + 3
    // steps over the closing "=" line to the next.
    std::size_t from = 0;
    for (std::size_t i = 0; i < row.errors.size(); ++i) {
      const std::size_t end = out.find("\n=\n", from);
      ASSERT_NE(end, std::string::npos) << out;
      const std::string record = out.substr(from, end + 3 - from);
      EXPECT_EQ(record.find(kError) != std::string::npos, row.errors[i]) << i << ":\n" << record;
      // An answer holds either the error or the pair count, so the two expectations are opposites.
      EXPECT_EQ(record.find("PRIMER_PAIR_NUM_RETURNED=") != std::string::npos, !row.errors[i])
          << i << ":\n"
          << record;
      from = end + 3;
    }
  }
}

// The tags are echoed, the error follows, and the output supplies the "=" line that the input
// lacked. Comparing the whole output shows that nothing was designed from the unfinished record.
TEST(BoulderRecords, AFinalRecordWithoutEqualsIsReportedNotDropped) {
  bool failed = false;
  const std::string out = RunBoulder("SEQUENCE_TEMPLATE=" + kTemplate + "\n", failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(out, "SEQUENCE_TEMPLATE=" + kTemplate +
                     "\nPRIMER_ERROR=Final record not terminated by '='\n=\n");
}

// PRIMER_NUM_RETURN=2 holds for each side by itself: two left and two right oligos, not two in
// all. The pair count is still written, as 0.
TEST(BoulderRecords, ListTaskWritesOligosWithoutPairs) {
  bool failed = true;
  const std::string out = RunBoulder(
      "SEQUENCE_TEMPLATE=" + kTemplate + "\nPRIMER_TASK=pick_primer_list\nPRIMER_NUM_RETURN=2\n=\n",
      failed);
  EXPECT_FALSE(failed);
  EXPECT_NE(out.find("PRIMER_LEFT_NUM_RETURNED=2\nPRIMER_RIGHT_NUM_RETURNED=2\n"
                     "PRIMER_INTERNAL_NUM_RETURNED=0\nPRIMER_PAIR_NUM_RETURNED=0\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("PRIMER_PAIR_0"), std::string::npos);
  // Oligos are numbered from 0, so index 1 is the second and last right one.
  EXPECT_NE(out.find("PRIMER_RIGHT_1_END_STABILITY="), std::string::npos);
}

}  // namespace
