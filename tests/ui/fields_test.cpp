// The change rules of the binding layer, on bare Qt fields.

#include "ui/fields.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <functional>
#include <ostream>

namespace velorn {
namespace {

// One row of the edit table: act starts from start and changes the text through the EditField or
// behind its back through the QLineEdit. Afterwards the handler must have run runs times and the
// edit must show end.
struct EditCase {
  const char* name;
  QString start;
  std::function<void(EditField&, QLineEdit&)> act;
  int runs;
  QString end;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row prints as its name and not
// as a dump of bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class EditFieldRules : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditFieldRules, RunTheHandlerOnlyOnARealChange) {
  const EditCase& c = GetParam();
  QWidget window;
  // The window is the parent and deletes the edit. The field is declared after the window, so it
  // goes first, while the edit it was given still exists.
  auto* edit = new QLineEdit(c.start, &window);
  EditField field(*edit);
  int runs = 0;
  // The handler is set once the start text is in place, so the count covers what act does and
  // nothing before it.
  field.setHandler([&] { ++runs; });
  // The key cases need the keyboard focus, which a widget in a hidden window cannot hold.
  window.show();
  c.act(field, *edit);
  EXPECT_EQ(c.runs, runs);
  EXPECT_EQ(c.end, edit->text());
}

INSTANTIATE_TEST_SUITE_P(
    Edit, EditFieldRules,
    ::testing::Values(
        EditCase{"SameTextFromCode", "ACG", [](EditField& f, QLineEdit&) { f.setText("ACG"); }, 0,
                 "ACG"},
        EditCase{"NewTextFromCode", "ACG", [](EditField& f, QLineEdit&) { f.setText("ACGT"); }, 1,
                 "ACGT"},
        EditCase{"EmptyingFromCode", "ACG", [](EditField& f, QLineEdit&) { f.setText(""); }, 1, ""},
        EditCase{"EmptyToEmpty", "", [](EditField& f, QLineEdit&) { f.setText(""); }, 0, ""},
        EditCase{"KeyByKey", "",
                 [](EditField&, QLineEdit& e) {
                   e.setFocus();
                   QTest::keyClicks(&e, "acg");
                 },
                 3, "acg"},
        EditCase{"SameLetterOverItsSelection", "A",
                 [](EditField&, QLineEdit& e) {
                   e.setFocus();
                   // The typed letter replaces the selected one, so "A" becomes "A". The field
                   // must compare texts, not count edits: no run.
                   e.selectAll();
                   QTest::keyClicks(&e, "A");
                 },
                 0, "A"},
        EditCase{"Backspace", "AC",
                 [](EditField&, QLineEdit& e) {
                   e.setFocus();
                   // With false the cursor moves to the end without selecting, so Backspace takes
                   // just the "C".
                   e.end(false);
                   QTest::keyClick(&e, Qt::Key_Backspace);
                 },
                 1, "A"},
        EditCase{"QtSetTextDirectly", "A", [](EditField&, QLineEdit& e) { e.setText("C"); }, 1,
                 "C"},
        EditCase{"LongerThanQtsDefaultLimit", "",
                 [](EditField& f, QLineEdit& e) {
                   // QLineEdit holds 32767 characters by default and would cut the 40000 letters,
                   // so the limit has to go up before the text is set.
                   e.setMaxLength(std::numeric_limits<int>::max());
                   f.setText(std::string(40000, 'A'));
                 },
                 1, QString(40000, u'A')}),
    [](const auto& param) { return std::string(param.param.name); });

// A handler may read the field while the setText that caused it is still on the stack, and must
// then see the new text.
TEST(EditField, WriteRunsTheHandlerNestedWithTheNewTextInPlace) {
  QWidget window;
  auto* edit = new QLineEdit(&window);
  EditField field(*edit);
  std::string seen;
  bool inside = false;
  field.setHandler([&] {
    inside = true;
    seen = std::string(field.text());
  });
  field.setText("GGC");
  EXPECT_TRUE(inside) << "the handler must have run before setText returned";
  EXPECT_EQ("GGC", seen);
}

TEST(EditField, TextCrossesAsWindows1252) {
  QWidget window;
  auto* edit = new QLineEdit(&window);
  EditField field(*edit);
  // The literal is split because a hex escape takes in all hex digits that follow, and "C" is one
  // of them.
  field.setText(
      std::string_view("25 \xB0"
                       "C"));
  EXPECT_EQ(QStringLiteral("25 °C"), edit->text());
  // The edit is changed directly, so text() must follow the widget. é is byte E9 and € is byte 80,
  // while 中 has no Windows-1252 byte and becomes "?".
  edit->setText(QStringLiteral("é€中"));
  EXPECT_EQ(std::string("\xE9\x80?"), field.text());
}

TEST(CoreText, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  // The range includes the zero byte and the five bytes Windows-1252 leaves undefined, such as
  // 0x81. Bytes from a file must not be lost by passing through a QString.
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  EXPECT_EQ(all, ToCoreText(FromCoreText(all)));
}

struct MemoCase {
  const char* name;
  QString start;
  std::function<void(MemoField&, QPlainTextEdit&)> act;
  int runs;
  QString end;
};

void PrintTo(const MemoCase& c, std::ostream* os) {
  *os << c.name;
}

class MemoFieldRules : public ::testing::TestWithParam<MemoCase> {};

TEST_P(MemoFieldRules, RunTheHandlerOnlyOnARealChange) {
  const MemoCase& c = GetParam();
  QWidget window;
  auto* memo = new QPlainTextEdit(c.start, &window);
  MemoField field(*memo);
  int runs = 0;
  field.setHandler([&] { ++runs; });
  window.show();
  c.act(field, *memo);
  EXPECT_EQ(c.runs, runs);
  // The text is read through the field because QPlainTextEdit::toPlainText turns a non-breaking
  // space into a plain one, and the last row expects it kept.
  EXPECT_EQ(c.end, field.text());
}

INSTANTIATE_TEST_SUITE_P(
    Memo, MemoFieldRules,
    ::testing::Values(
        MemoCase{"SameTextFromCode", "AC\nGT",
                 [](MemoField& f, QPlainTextEdit&) { f.setText("AC\nGT"); }, 0, "AC\nGT"},
        MemoCase{"QtSetsTheSameText", "AC",
                 [](MemoField&, QPlainTextEdit& m) { m.setPlainText("AC"); }, 0, "AC"},
        MemoCase{"NewTextFromCode", "AC", [](MemoField& f, QPlainTextEdit&) { f.setText("ACG"); },
                 1, "ACG"},
        MemoCase{"ClearFromCodeIsSilent", "AC", [](MemoField& f, QPlainTextEdit&) { f.clear(); }, 0,
                 ""},
        MemoCase{"EachAppendedLineRuns", "",
                 [](MemoField& f, QPlainTextEdit&) {
                   // The handler runs per line, first at "AC\n" and then at "AC\nGT\n", and the
                   // last line gets its break too.
                   f.appendLines({"AC", "GT"});
                 },
                 2, "AC\nGT\n"},
        MemoCase{"ClearThenSameLinesRuns", "AC\n",
                 [](MemoField& f, QPlainTextEdit&) {
                   // Clearing is silent but still counts as a change of state: the appended line
                   // brings back the start text "AC\n", yet the handler runs because the memo was
                   // empty just before.
                   f.clear();
                   f.appendLines({"AC"});
                 },
                 1, "AC\n"},
        MemoCase{"Typing", "",
                 [](MemoField&, QPlainTextEdit& m) {
                   m.setFocus();
                   QTest::keyClicks(&m, "ac");
                 },
                 2, "ac"},
        MemoCase{"UserEmptiesIt", "ACGT",
                 [](MemoField&, QPlainTextEdit& m) {
                   m.setFocus();
                   // Emptying by key runs the handler, unlike clear() from code.
                   m.selectAll();
                   QTest::keyClick(&m, Qt::Key_Delete);
                 },
                 1, ""},
        MemoCase{"NonBreakingSpaceIsKept", "",
                 [](MemoField& f, QPlainTextEdit&) { f.setText(QStringLiteral("A\u00a0C")); }, 1,
                 QStringLiteral("A\u00a0C")}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MemoField, AppendedLinesNeedNoHandler) {
  QWidget window;
  auto* memo = new QPlainTextEdit(&window);
  MemoField field(*memo);
  // The empty string is a line of its own, hence the two breaks in a row.
  field.appendLines({"CAAA", "", "CGTT"});
  EXPECT_EQ(QStringLiteral("CAAA\n\nCGTT\n"), field.text());
}

struct LinesCase {
  const char* name;
  QString text;
  std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) {
  *os << c.name;
}

class MemoLinesSplit : public ::testing::TestWithParam<LinesCase> {};

// A break ends a line and does not open a new one. "ACGT\n" is one line, "ACGT\n\n" is two with
// the second empty, "\n" is one empty line, and the empty text has none.
TEST_P(MemoLinesSplit, AtLineBreaksWithNoLineAfterTheLast) {
  MemoLines lines;
  lines.assign(GetParam().text);
  EXPECT_EQ(GetParam().lines, lines.toVector());
  EXPECT_EQ(GetParam().lines.size(), lines.count());
}

INSTANTIATE_TEST_SUITE_P(Lines, MemoLinesSplit,
                         ::testing::Values(LinesCase{"Empty", "", {}},
                                           LinesCase{"OneLine", "ACGT", {"ACGT"}},
                                           LinesCase{"TrailingBreak", "ACGT\n", {"ACGT"}},
                                           LinesCase{"EmptyLastLine", "ACGT\n\n", {"ACGT", ""}},
                                           LinesCase{"OnlyABreak", "\n", {""}},
                                           LinesCase{"TwoLines", "AACG\nTTTG", {"AACG", "TTTG"}},
                                           LinesCase{"EmptyMiddleLine", "A\n\nC", {"A", "", "C"}}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace velorn
