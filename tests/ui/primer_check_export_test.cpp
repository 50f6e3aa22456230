// Export of the Primers table: tab-separated text on the clipboard and a CSV
// file, byte for byte, and a save that fails without harming the old file.

#include <sys/stat.h>
#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <optional>
#include <variant>

#include "../io/io_faults.h"
#include "core/melting.h"
#include "core/thermo/duplex.h"
#include "core/thermo/structure.h"
#include "files.h"
#include "primer_check_fixture.h"

namespace velorn::testing {
namespace {

namespace fs = std::filesystem;

// Column titles joined by '|', which occurs in none of them, so that a test can swap it for a tab
// or a comma. There are 16, the number of fields that expectedFields() and badFields() each build.
// No title holds a comma, so the CSV header needs no quotes.
const QString kHeader = QStringLiteral(
    "Name|Sequence (5'\u21923')|Length|GC %|Tm \u00B0C|Whole-oligo Tm \u00B0C|"
    "Oligo-page Tm \u00B0C|Hairpin \u0394G|"
    "Hairpin Tm \u00B0C|Self-dimer \u0394G|Self-dimer Tm \u00B0C|3' self-dimer \u0394G|"
    "3' self-dimer Tm \u00B0C|3' end stability|Bound %|Flags");

// The tests compare whole lines, so each expected figure goes through the same two-decimal format.
QString fixed(double value) {
  return QString::fromStdString(Fixed(value));
}

// A structure that melts below 0 C forms in no sample: exported as none.
void addStructure(QStringList& fields, const thermo::Structure& s) {
  // Two fields are appended either way, since leaving them out would shift every later column to
  // the left.
  const bool forms = thermo::Forms(s);
  fields << (forms ? fixed(s.dg) : QString()) << (forms ? fixed(s.tm) : QString());
}

// The fields of a primer without flags, from the core itself, at the defaults.
QStringList expectedFields(const QString& name, const std::string& bases) {
  // The defaults equal the window's state only because the fixture sets the temperature to 37 °C.
  // A test that changes a condition needs its own Conditions.
  const thermo::Conditions c;
  int gc = 0;
  // Each comparison adds 0 or 1. kForward has 9 G and 2 C among 19 bases, so its field reads 100 *
  // 11 / 19 = 57.89.
  for (char b : bases) gc += b == 'G' || b == 'C';
  QStringList fields{name,
                     QString::fromStdString(bases),
                     QString::number(bases.size()),
                     fixed(100.0 * gc / static_cast<double>(bases.size())),
                     fixed(thermo::DuplexTm(bases, c).tm),
                     QString(),  // no 5' tail
                     fixed(NearestNeighbourTm(bases, 0.05, 50e-9))};
  addStructure(fields, thermo::Hairpin(bases, c));
  addStructure(fields, thermo::Dimer(bases, bases, c));
  addStructure(fields, thermo::Dimer(bases, bases, c, thermo::DimerMode::end1));
  // velorn-calc check's end_stability and bound at the annealing temperature.
  const thermo::DuplexResult duplex = thermo::DuplexTm(bases, c);
  // The bound share is computed as a fraction and multiplied by 100 for the Bound % column.
  fields << fixed(thermo::EndStability(bases))
         << fixed(100 * thermo::FractionBound(duplex, thermo::IsSelfComplementary(bases),
                                              c.temperature, c));
  // No flags is right for both test primers: their GC of 57.89 % and 45.00 % lies between 40 and
  // 60, each ends in TC, and neither has more than three G or C in its last five bases.
  fields << QString();
  return fields;
}

QString conditionsLine(PrimerCheckTest& test) {
  return test.widget<QLabel>("conditionsLine").text();
}

const std::string kForward = "GAAGGTGAAGGTCGGAGTC";
const std::string kReverse = "GAAGATGGTGATGGGATTTC";

class ExportTest : public PrimerCheckAt37Test {
 protected:
  // The base class has to run first, because pasting needs an open window. The rows land as F1 =
  // 0, R1 = 1 and bad = 2, and the selection is cleared because a copy takes only the selected
  // rows when there are some.
  void SetUp() override {
    PrimerCheckAt37Test::SetUp();
    paste(QStringLiteral("F1\t%1\nR1\t%2\nbad\tACGTNACGT")
              .arg(QString::fromStdString(kForward), QString::fromStdString(kReverse)));
    table().clearSelection();
  }
  // An unreadable row keeps its name and bases, leaves the 13 fields from Length to Bound % empty
  // and puts the parser's message under Flags: 2 + 13 + 1 = 16. std::get throws if the text parses
  // after all, so the test cannot pass on a missing message.
  QStringList badFields() {
    auto read = thermo::ReadPlainSequence("ACGTNACGT");
    QStringList fields{"bad", "ACGTNACGT"};
    for (int i = 0; i < 13; ++i) fields << QString();
    fields << QString::fromStdString(std::get<thermo::SequenceError>(read).message);
    return fields;
  }
  // Queues the answer of the scripted file dialog, so it has to be called before save().
  void choose(const fs::path& path) {
    dialogs.fileAnswers.push_back(QString::fromStdString(path.string()));
  }
  void save() { QTest::mouseClick(&widget<QPushButton>("saveCsvButton"), Qt::LeftButton); }
};

TEST_F(ExportTest, CopyPutsAllRowsOrTheSelectedOnesOnTheClipboardAsTabSeparatedText) {
  QTest::mouseClick(&widget<QPushButton>("copyButton"), Qt::LeftButton);
  // The conditions line comes first here, unlike in the CSV file, and the last row ends in a
  // newline as well.
  const QString all = conditionsLine(*this) + u'\n' + QString(kHeader).replace(u'|', u'\t') +
                      u'\n' + expectedFields("F1", kForward).join(u'\t') + u'\n' +
                      expectedFields("R1", kReverse).join(u'\t') + u'\n' + badFields().join(u'\t') +
                      u'\n';
  EXPECT_EQ(all, QApplication::clipboard()->text());

  // The keyboard route with a selection: row 1 is R1, so the conditions line and the header are
  // followed by that row alone.
  selectRows({1});
  table().setFocus();
  QTest::keyClick(&table(), Qt::Key_C, Qt::ControlModifier);
  const QString one = conditionsLine(*this) + u'\n' + QString(kHeader).replace(u'|', u'\t') +
                      u'\n' + expectedFields("R1", kReverse).join(u'\t') + u'\n';
  EXPECT_EQ(one, QApplication::clipboard()->text());
}

TEST_F(ExportTest, SaveAsCsvWritesTheSameColumnsAsUtf8WithCrLf) {
  const fs::path target = *settingsDir / "primers.csv";
  choose(target);
  save();
  // Checked before the file is read, so that a failed save shows the dialog log and not just a
  // mismatch of bytes.
  ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.log.join(u'\n').toStdString();
  EXPECT_EQ("save title=Save the primers as CSV filter=CSV|*.csv ext=csv name=",
            dialogs.log.front());
  const QString line = conditionsLine(*this);
  // Both hold commas, so both are quoted.
  ASSERT_TRUE(line.contains(u','));
  // The quotes in the expected text are written by hand. If either text lost its comma, they would
  // be wrong, and these assertions say so first.
  ASSERT_TRUE(badFields().last().contains(u','));
  // A byte-order mark so that a spreadsheet reads UTF-8; the header first, the
  // conditions line last, as a row of its own.
  const QString expected = QChar(0xFEFF) + QString(kHeader).replace(u'|', u',') +
                           QStringLiteral("\r\n") + expectedFields("F1", kForward).join(u',') +
                           QStringLiteral("\r\n") + expectedFields("R1", kReverse).join(u',') +
                           QStringLiteral("\r\n") + QStringList(badFields().mid(0, 15)).join(u',') +
                           u',' + u'"' + badFields().last() + QStringLiteral("\"\r\n") + u'"' +
                           line + QStringLiteral("\"\r\n");
  // Compared as bytes, so the mark, the line ends and the encoding all count. The bad row is its
  // first 15 fields joined bare, then the sixteenth in quotes.
  EXPECT_EQ(expected.toUtf8().toStdString(), ReadBytes(target));
  // The next save offers the same file again.
  choose(target);
  save();
  EXPECT_TRUE(dialogs.log.filter("save ").last().endsWith(QString::fromStdString(target.string())));
}

TEST_F(ExportTest, TextThatASpreadsheetWouldRunOrSplitIsGuarded) {
  // Removes the rows from SetUp, so that the two pasted primers are the first data lines.
  model().removeRows(0, model().primerCount());
  paste(
      QStringLiteral("=HYPERLINK(\"x\")\tGAAGGTGAAGGTCGGAGTC\nF1, \"new\"\tGAAGATGGTGATGGGATTTC"));
  QTest::mouseClick(&widget<QPushButton>("copyButton"), Qt::LeftButton);
  const QStringList lines = QApplication::clipboard()->text().split(u'\n');
  // Five parts: conditions, header, two primers, and the empty string that split() yields after
  // the final newline.
  ASSERT_EQ(5, lines.size());
  // The apostrophe goes in front of the leading '='. In tab-separated text the inner quotes stay
  // as they are.
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("'=HYPERLINK(\"x\")\tGAAG")));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("F1, \"new\"\tGAAG")));
  const fs::path target = *settingsDir / "guarded.csv";
  choose(target);
  save();
  const std::string bytes = ReadBytes(target);
  // In the CSV file a field with quotes is wrapped in quotes and its own are doubled. The search
  // starts at the line break, so a match can only be the start of a row.
  EXPECT_NE(std::string::npos, bytes.find("\r\n\"'=HYPERLINK(\"\"x\"\")\",GAAG")) << bytes;
  EXPECT_NE(std::string::npos, bytes.find("\r\n\"F1, \"\"new\"\"\",GAAG")) << bytes;
  // Negative figures are numbers, not formulas.
  EXPECT_EQ(std::string::npos, bytes.find(",'-")) << bytes;
}

TEST_F(ExportTest, AnExistingFileIsReplacedOnlyAfterTheUserSaysSo) {
  const fs::path target = *settingsDir / "old.csv";
  WriteBytes(target, "old content\r\n");
  choose(target);
  // The first attempt answers no to the replace question and must leave the bytes as they were;
  // the second answers yes.
  dialogs.warningAnswers.push_back(false);
  save();
  ASSERT_EQ(1, dialogs.warnings().size());
  EXPECT_EQ(QString::fromStdString(target.string()) + " already exists.\nReplace it?",
            dialogs.warnings().front());
  EXPECT_EQ("old content\r\n", ReadBytes(target));
  choose(target);
  dialogs.warningAnswers.push_back(true);
  save();
  // Position 0 means the new file starts with the byte-order mark, so nothing of the old content
  // stands before it.
  EXPECT_EQ(0u, ReadBytes(target).find("\xEF\xBB\xBFName,Sequence"));
}

TEST_F(ExportTest, AFailedSaveLeavesTheOldFileIntactAndSaysWhy) {
  const fs::path locked = *settingsDir / "locked";
  fs::create_directory(locked);
  WriteBytes(locked / "old.csv", "locked old\r\n");
  // A writable file in a read-only folder is rewritten in place: only a file
  // the user may not write either is a save that must fail.
  ::chmod((locked / "old.csv").c_str(), 0444);
  ::chmod(locked.c_str(), 0555);
  const fs::path folder = *settingsDir / "folder.csv";
  fs::create_directory(folder);
  const fs::path old = *settingsDir / "old.csv";
  WriteBytes(old, "old content\r\n");

  // One way for a save to fail. unprivileged is for permission errors, which root would not meet;
  // a sizeLimit of 0 sets no limit; an empty error means that only the start of the message is
  // checked.
  struct Fault {
    const char* what;
    fs::path target;
    bool unprivileged;
    rlim_t sizeLimit;
    QString error;  // after "Cannot save <file>: "
  };
  const Fault faults[] = {
      {"read-only folder", locked / "old.csv", true, 0, "File access denied"},
      {"a folder chosen as the file", folder, false, 0, "File access denied"},
      {"the disk fills up midway", old, false, 40, ""},
      {"a full device", "/dev/full", false, 0, "Disk full"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // The device exists only on some systems, so its case is skipped elsewhere.
    if (fault.target == "/dev/full" && !fs::exists("/dev/full")) continue;
    // Covers the whole settings folder and not just the target, so damage to a neighbouring file
    // counts too.
    const auto before = Snapshot(settingsDir->path());
    dialogs.log.clear();
    choose(fault.target);
    {
      // Both guards live in this inner block, so the user and the limit are restored before the
      // checks and the second snapshot run.
      std::optional<UnprivilegedUser> user;
      if (fault.unprivileged) {
        user.emplace();
        if (!user->active()) continue;
      }
      std::optional<FileSizeLimit> limit;
      if (fault.sizeLimit) limit.emplace(fault.sizeLimit);
      save();
    }
    ASSERT_EQ(1, dialogs.errors().size()) << dialogs.log.join(u'\n').toStdString();
    const QString prefix =
        QStringLiteral("Cannot save %1: ").arg(QString::fromStdString(fault.target.string()));
    EXPECT_TRUE(dialogs.errors().front().startsWith(prefix))
        << dialogs.errors().front().toStdString();
    if (!fault.error.isEmpty()) {
      EXPECT_EQ(prefix + fault.error, dialogs.errors().front());
    }
    EXPECT_EQ(before, Snapshot(settingsDir->path()));
  }
  ::chmod(locked.c_str(), 0755);
}

TEST_F(ExportTest, RowsStillBeingComputedAreExportedWithTheCurrentFigures) {
  QString many;
  // The lengths cycle through 12 + i % 8, from 12 to 19 bases; 19 is all of kForward.
  for (int i = 0; i < 60; ++i) {
    many += QStringLiteral("p%1\t%2\n")
                .arg(i)
                .arg(QString::fromStdString(kForward.substr(0, 12 + i % 8)));
  }
  model().removeRows(0, model().primerCount());
  paste(many);
  // Lets the first computation finish, so that the rows waiting below are due to the new salt
  // value alone.
  waitUntilComputed();
  widget<QDoubleSpinBox>("monovalent").setValue(80);
  // The copy must happen while rows are still waiting; otherwise the test would show nothing about
  // them.
  ASSERT_GT(model().waitingRows(), 0);
  QTest::mouseClick(&widget<QPushButton>("copyButton"), Qt::LeftButton);
  const QString text = QApplication::clipboard()->text();
  EXPECT_FALSE(text.contains(QStringLiteral("\u2026")));
  thermo::Conditions c;
  c.monovalent = 80;
  const QStringList lines = text.split(u'\n');
  // Conditions, header, 60 rows and the empty part after the last newline make 63.
  ASSERT_EQ(63, lines.size());
  EXPECT_EQ(fixed(thermo::DuplexTm(kForward.substr(0, 12 + 59 % 8), c).tm),
            lines[61].split(u'\t')[4]);
}

}  // namespace
}  // namespace velorn::testing
