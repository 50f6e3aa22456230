// The common error report: one guard around the outermost handler.

#include "ui/handler_guard.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "core/errors.h"
#include "scripted_dialogs.h"

namespace velorn::testing {
namespace {

// A nested run does not catch. The error unwinds through both lambdas to the outermost run, so
// "outer goes on" is never recorded and one report appears.
TEST(HandlerGuard, AnErrorEndsTheHandlerAndIsReportedOnce) {
  ScriptedDialogs dialogs;
  HandlerGuard guard(dialogs);
  std::vector<std::string> steps;
  guard.run([&] {
    steps.push_back("outer begins");
    guard.run([&] {  // a handler nested in a write from code
      steps.push_back("nested begins");
      // The byte E9 alone is not valid UTF-8; the expected é shows that the guard reads error text
      // in a single-byte encoding.
      throw PlatformError("Cannot create file \xE9.txt");
    });
    steps.push_back("outer goes on");
  });
  EXPECT_EQ((std::vector<std::string>{"outer begins", "nested begins"}), steps);
  EXPECT_EQ(QStringList({"Cannot create file é.txt"}), dialogs.errors());

  // Reusing the same guard checks that the throw left no nesting state behind; otherwise this run
  // would count as nested and let the error escape.
  guard.run([&] { throw PlatformError("Disk full"); });  // the next event is guarded again
  EXPECT_EQ(QStringList({"Cannot create file é.txt", "Disk full"}), dialogs.errors());
}

TEST(HandlerGuard, AnEventHandlerInsideAnotherReportsItsOwnErrorAndTheOuterGoesOn) {
  ScriptedDialogs dialogs;
  HandlerGuard guard(dialogs);
  std::vector<std::string> steps;
  guard.run([&] {
    steps.push_back("Exit begins");
    // Unlike a nested run, runEvent reports the error itself and returns normally, so the outer
    // handler reaches its last step.
    guard.runEvent([&] {  // the close event that Exit sends
      steps.push_back("close begins");
      throw PlatformError("Cannot create file velorn.ini");
    });
    steps.push_back("Exit goes on");
  });
  EXPECT_EQ((std::vector<std::string>{"Exit begins", "close begins", "Exit goes on"}), steps);
  EXPECT_EQ(QStringList({"Cannot create file velorn.ini"}), dialogs.errors());
}

TEST(HandlerGuard, AHandlerThatSucceedsReportsNothing) {
  ScriptedDialogs dialogs;
  HandlerGuard guard(dialogs);
  int runs = 0;
  guard.run([&] { guard.run([&] { ++runs; }); });
  EXPECT_EQ(1, runs);
  EXPECT_TRUE(dialogs.log.isEmpty());
}

TEST(HandlerGuard, ShowsTheWholeTextAndSaysWhenMemoryRanOut) {
  ScriptedDialogs dialogs;
  HandlerGuard guard(dialogs);
  // The explicit length of 34 counts the zero byte; without it the string would end after two
  // characters, at '1.
  guard.run([] { throw PlatformError(std::string("'1\0x' is not a valid integer value", 34)); });
  guard.run([] { throw std::bad_alloc(); });
  EXPECT_EQ(QStringList({QStringLiteral("'1") + QChar(0) + "x' is not a valid integer value",
                         "Not enough memory"}),
            dialogs.errors());
}

}  // namespace
}  // namespace velorn::testing
