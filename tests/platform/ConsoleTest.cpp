/*
 * Checks that each console message is appended as one line to a per-user log under the temporary
 * volume and also recorded as a journal entry of kind "console". The messages are cut at 255 bytes
 * on a UTF-8 boundary, and line breaks are escaped in the log only. The ConsoleTest fixture reads
 * the log back and filters the process-wide journal, so each test calls WriteToConsole first and
 * then inspects both sinks. Separate tests cover the UTF-8 prefix helper, Delay on the manual loop
 * clock, and the leading-number parsing of Val and ValInt.
 */
#include "platform/Console.h"

#include "platform/Journal.h"
#include "platform/testing/JournalRecorder.h"
#include "platform/Timer.h"
#include "platform/testing/ManualLoop.h"
#include "platform/testing/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

using ::testing::ElementsAre;

class ConsoleTest : public testing::TempVolumeTest {
 protected:
  testing::JournalRecorder journal_;

  std::string logPath() const {
    // The log folder is named after the numeric user id of the test process, so the expected path
    // matches whichever user runs the tests.
    return volume_.path("Library/Logs/Console/" + std::to_string(getuid()) + "/console.log");
  }
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    // A missing log reads as an empty string, so the result is no lines rather than a failure;
    // getline drops each newline, so a final newline adds no empty last element.
    std::istringstream in(readFile(logPath()).value_or(""));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static std::vector<std::string> journalTexts() {
    std::vector<std::string> texts;
    for (const JournalEntry& entry : Journal::instance().entries()) {
      // Entries of other kinds are skipped, so only console messages are compared.
      if (entry.kind == "console") texts.push_back(entry.text);
    }
    return texts;
  }
};

TEST_F(ConsoleTest, AMessageIsOneLineInTheLogAndAJournalEntry) {
  WriteToConsole("Varnolt: permissions repaired");
  WriteToConsole("second");
  EXPECT_THAT(logLines(), ElementsAre("Varnolt: permissions repaired", "second"));
  EXPECT_THAT(journalTexts(), ElementsAre("Varnolt: permissions repaired", "second"));
  // The log must end with a newline; logLines alone could not tell, because getline also accepts a
  // last line without one.
  EXPECT_EQ(readFile(logPath())->back(), '\n');
}

TEST_F(ConsoleTest, LongMessagesAreCutAt255Bytes) {
  // 300 bytes go in and both sinks must hold the same 255-byte cut.
  WriteToConsole(std::string(300, 'x'));
  EXPECT_THAT(logLines(), ElementsAre(std::string(255, 'x')));
  EXPECT_THAT(journalTexts(), ElementsAre(std::string(255, 'x')));
}

TEST_F(ConsoleTest, LineBreaksAreEscapedInTheLogButNotInTheJournal) {
  WriteToConsole("one\r\ntwo\rthree\nfour");
  // Each CR and LF becomes a backslash plus a letter, so one message stays one physical line; only
  // the terminating newline is a real one.
  EXPECT_EQ(readFile(logPath()), "one\\r\\ntwo\\rthree\\nfour\n");
  EXPECT_THAT(journalTexts(), ElementsAre("one\r\ntwo\rthree\nfour"));
}

TEST_F(ConsoleTest, AnUnwritableLogIsSkippedButJournalled) {
  // A plain file where the log folder belongs makes the log impossible to open; the message must
  // still reach the journal, and the blocking file must be left as it was.
  volume_.write("Library/Logs", "a file where the folder should be");
  WriteToConsole("still journalled");
  EXPECT_THAT(journalTexts(), ElementsAre("still journalled"));
  EXPECT_EQ(readFile(volume_.path("Library/Logs")), "a file where the folder should be");
}

TEST_F(ConsoleTest, ProcessesLoggingAtOnceDoNotTearLines) {
  constexpr int kWriters = 3;
  constexpr int kMessages = 200;
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child writes 200 full-length lines of its own letter, so a line that mixes letters or
      // is shorter than 255 bytes shows that two writes interleaved.
      for (int i = 0; i < kMessages; ++i) WriteToConsole(std::string(255, static_cast<char>('a' + w)));
      // _exit ends the child without running the exit handlers and static destructors it inherited
      // from the test process.
      _exit(0);
    }
    writers.push_back(pid);
  }
  for (const pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
  }
  const std::vector<std::string> lines = logLines();
  // 3 writers times 200 messages gives 600 lines; a lost or merged write changes the count.
  ASSERT_EQ(lines.size(), static_cast<size_t>(kWriters * kMessages));
  for (const std::string& line : lines) {
    ASSERT_EQ(line.size(), 255u);
    // find_first_not_of(line[0]) is npos only when every byte equals the first.
    ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "a torn line: " << line;
  }
}

TEST(Utf8PrefixTest, NeverEndsInsideASequence) {
  const std::string e = "\xC3\xA9";          // é, two bytes
  const std::string euro = "\xE2\x82\xAC";   // €, three bytes
  const std::string g = "\xF0\x9D\x84\x9E";  // 𝄞, four bytes
  struct Case {
    std::string text;
    std::size_t limit;
    std::size_t expected;
  };
  // Each case gives the expected prefix length. For example, 253 'a' plus a two-byte character is
  // exactly 255 bytes and fits whole, while 254 'a' plus the same character would need 256 bytes,
  // so the prefix stops at 254. A three-byte character after 253 'a' would end at byte 256, giving
  // 253. The last two cases show that bytes which start no valid sequence are simply cut at the
  // limit.
  const Case cases[] = {
      {std::string(254, 'a') + e, 255, 254},
      {std::string(253, 'a') + e, 255, 255},
      {std::string(253, 'a') + euro, 255, 253},
      {std::string(252, 'a') + euro, 255, 255},
      {std::string(254, 'a') + g, 255, 254},
      {std::string(252, 'a') + g, 255, 252},
      {"ab" + e + "cd", 10, 6},
      {"a\x80\x80\x80\x80\x80", 3, 3},  // stray continuation bytes are bytes
      {"\xFF\xFF\xFF", 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8Prefix(c.text, c.limit).size(), c.expected) << c.text.size() << " bytes, limit " << c.limit;
  }
}

TEST_F(ConsoleTest, AMultibyteCharacterAtTheLimitIsLeftOutWhole) {
  WriteToConsole(std::string(254, 'a') + "\xC3\xA9 and more");
  // 254 'a' plus a two-byte character is 256 bytes, so the whole character and everything after it
  // are dropped rather than split.
  EXPECT_THAT(journalTexts(), ElementsAre(std::string(254, 'a')));
}

class DelayTest : public testing::ManualLoopTest {};

TEST_F(DelayTest, DelayMovesTheManualClockWithoutFiringTimers) {
  int fired = 0;
  Timer timer(Timer::ModeSingle, 500);
  timer.Action = [&] { ++fired; };
  const std::int64_t start = loop().nowMs();
  const std::int64_t wallStart = loop().wallMs();

  // The test pins 60 units at exactly 1000 ms on both the monotonic and the wall clock, and 1 unit
  // at 17 ms; zero and negative counts move nothing.
  Delay(60);
  EXPECT_EQ(loop().nowMs() - start, 1000);
  EXPECT_EQ(loop().wallMs() - wallStart, 1000);
  EXPECT_EQ(fired, 0) << "a blocking wait runs no handler";
  // settle runs the loop again, so the 500 ms single-shot timer, overdue since the delay, fires
  // exactly once.
  settle();
  EXPECT_EQ(fired, 1) << "the late timer fires when the loop runs again";

  Delay(1);
  EXPECT_EQ(loop().nowMs() - start, 1017);
  Delay(0);
  Delay(-5);
  EXPECT_EQ(loop().nowMs() - start, 1017);
}

TEST(ValTest, ReadsTheLeadingDecimalNumber) {
  struct Case {
    const char* text;
    double value;
    int intValue;
  };
  // The cases show that the longest leading decimal number is read after leading whitespace, with
  // an optional sign and exponent. Hex, inf and nan read as 0, a dangling 'e' or 'e+' is ignored,
  // and a comma ends the number. ValInt truncates toward zero and clamps to the int range, so -3.9
  // gives -3 and 3000000000 gives INT_MAX.
  const Case cases[] = {
      {"7", 7, 7},
      {"07", 7, 7},
      {"", 0, 0},
      {"abc", 0, 0},
      {"12abc", 12, 12},
      {"-3", -3, -3},
      {"3.9", 3.9, 3},
      {" 4", 4, 4},
      {"-3.9", -3.9, -3},
      {"+5", 5, 5},
      {"\t 8 ", 8, 8},
      {".5", 0.5, 0},
      {"5.", 5, 5},
      {".", 0, 0},
      {"-", 0, 0},
      {"- 3", 0, 0},
      {"1e3", 1000, 1000},
      {"2.5E-1x", 0.25, 0},
      {"1e", 1, 1},
      {"1e+", 1, 1},
      {"0x1F", 0, 0},
      {"inf", 0, 0},
      {"nan", 0, 0},
      {"1,5", 1, 1},
      {"3000000000", 3e9, INT_MAX},
      {"-3000000000", -3e9, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ValInt(c.text), c.intValue) << '"' << c.text << '"';
  }
  // An overflowing exponent gives infinity from Val, and ValInt clamps that like any other
  // out-of-range value.
  EXPECT_TRUE(std::isinf(Val("1e999")));
  EXPECT_LT(Val("-1e999"), 0);
  EXPECT_EQ(ValInt("1e999"), INT_MAX);
  EXPECT_EQ(ValInt("-1e999"), INT_MIN);
}

}  // namespace
}  // namespace platform
