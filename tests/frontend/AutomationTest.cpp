/*
 * Drives the controls demo program end to end through its automation front end. Each test starts
 * the demo as a child process and sends one JSON request per line, and each answer carries ok and
 * possibly an error text. ok and refusal assert the outcome, act builds a request aimed at a
 * control of demoWnd, and status reads the label that the demo's handlers write to. The tests
 * cover listing, acting like a person, refusals, menus, modal alerts, the manual clock, a real
 * child process and how the program ends.
 */
#include "platform/testing/TempFolder.h"
#include "tests/support/ProgramUnderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nlohmann::json;
using testsupport::ProgramUnderTest;

// volume_ is declared before program_, so it is constructed first and its path exists when the
// program is started.
class AutomationTest : public ::testing::Test {
 protected:
  AutomationTest()
      : program_(CONTROLS_DEMO_PATH,
                 {"--volume", volume_.path(), "--clock", "manual", "2004-02-06", "10:00:00"}) {}

  // Defaults to false, so a reply without an ok field counts as a failure. The reply is returned
  // for further checks.
  json ok(json request) {
    json answer = program_.request(std::move(request));
    EXPECT_TRUE(answer.value("ok", false)) << answer.dump();
    return answer;
  }
  // Defaults to true so only an explicit refusal passes. Returns the error text, or an empty
  // string if the reply has none.
  std::string refusal(json request) {
    json answer = program_.request(std::move(request));
    EXPECT_FALSE(answer.value("ok", true)) << answer.dump();
    return answer.value("error", "");
  }
  std::string status() {
    return ok({{"op", "control"}, {"window", "demoWnd"}, {"control", "status"}})["control"]["text"];
  }
  // MenusShowTheirEnablingAndChooseItems relies on each read returning only the entries recorded
  // since the previous read.
  std::vector<std::string> journal() {
    std::vector<std::string> kinds;
    const json answer = ok({{"op", "journal"}});
    for (const json& entry : answer["entries"]) {
      kinds.push_back(entry["kind"].get<std::string>() + ":" + entry["text"].get<std::string>());
    }
    return kinds;
  }
  // op, window and control are set last, so they override any keys of the same name in extra.
  json act(const std::string& op, const std::string& control, json extra = json::object()) {
    extra["op"] = op;
    extra["window"] = "demoWnd";
    extra["control"] = control;
    return extra;
  }

  platform::testing::TempFolder volume_;
  ProgramUnderTest program_;
};

TEST_F(AutomationTest, ListsAndDumpsWindowsWithEveryControlInCreationOrder) {
  const json windows = ok({{"op", "windows"}})["windows"];
  ASSERT_EQ(windows.size(), 1U);
  EXPECT_EQ(windows[0]["name"], "demoWnd");
  EXPECT_EQ(windows[0]["title"], "Every Control");
  EXPECT_EQ(windows[0]["width"], 500);
  EXPECT_TRUE(windows[0]["frontmost"].get<bool>());

  const json dump = ok({{"op", "dump"}, {"window", "demoWnd"}});
  std::vector<std::string> names;
  std::vector<std::string> kinds;
  for (const json& control : dump["controls"]) {
    names.push_back(control["name"]);
    kinds.push_back(control["kind"]);
  }
  // The order is the declaration order of demoWnd's members, not the order the constructor places
  // them. runButton is placed last but is still listed before sh.
  EXPECT_EQ(names, (std::vector<std::string>{"tabs",     "okButton", "tick",      "red",  "green",  "colour",
                                             "name",     "log",      "status",    "rows", "bar",    "arrows",
                                             "busy",     "line",     "logo",      "box",  "inside", "hidden",
                                             "disabled", "clock",    "runButton", "sh"}));
  EXPECT_EQ(kinds,
            (std::vector<std::string>{
                "tabPanel",      "pushButton", "checkBox",   "radioButton", "radioButton", "popupMenu",
                "textField",     "textField",  "staticText", "listBox",     "progressBar", "upDownArrows",
                "busyIndicator", "separator",  "canvas",     "groupBox",    "pushButton",  "pushButton",
                "pushButton",    "timer",      "pushButton", "shell"}));
  // The indices follow that order: 9 is rows, 10 is bar (its maximum is set to 0), 16 is inside,
  // within box, and 19 is the 1000 ms clock.
  const json& rows = dump["controls"][9];
  EXPECT_EQ(rows["rows"], (json{"first", "second"}));
  EXPECT_EQ(rows["rowPictures"], (json{"", "statdone"}));
  EXPECT_TRUE(dump["controls"][10]["indeterminate"].get<bool>());
  EXPECT_EQ(dump["controls"][16]["parent"], "box");
  EXPECT_EQ(dump["controls"][19]["period"], 1000);
  // The opening entries are the console line written by demoWnd::Open and the window-opened event.
  EXPECT_EQ(journal(), (std::vector<std::string>{"console:demo window open", "windowOpened:demoWnd"}));
}

TEST_F(AutomationTest, ActsAsAPersonOnEachKindOfControl) {
  ok(act("click", "tick"));
  EXPECT_EQ(status(), "ticked");
  ok(act("click", "green"));
  EXPECT_EQ(status(), "green");
  ok(act("choose", "colour", {{"text", "Monthly"}}));
  EXPECT_EQ(status(), "chose Monthly");
  // Typing "ab" fires the change handler once per character, giving 2. setText counts as one
  // change, giving 3. Selecting one character at 1 and typing Q replaces the y, giving "xQz" with
  // 4 changes.
  ok(act("type", "name", {{"text", "ab"}}));
  EXPECT_EQ(status(), "2 changes: ab");
  ok(act("setText", "name", {{"text", "xyz"}}));
  EXPECT_EQ(status(), "3 changes: xyz");
  ok(act("select", "name", {{"start", 1}, {"length", 1}}));
  ok(act("type", "name", {{"text", "Q"}}));
  EXPECT_EQ(status(), "4 changes: xQz");
  ok(act("stepper", "arrows", {{"direction", "down"}}));
  EXPECT_EQ(status(), "down");
  ok(act("choose", "rows", {{"row", 1}}));
  EXPECT_EQ(ok(act("control", "rows"))["control"]["listIndex"], 1);

  // Enter sets the hand cursor, down opens the address, up sets the status and exit restores the
  // arrow; those are the journal's last three entries.
  ok(act("mouse", "logo", {{"event", "enter"}}));
  ok(act("mouse", "logo", {{"event", "down"}, {"x", 3}, {"y", 4}}));
  ok(act("mouse", "logo", {{"event", "up"}}));
  ok(act("mouse", "logo", {{"event", "exit"}}));
  EXPECT_EQ(status(), "released");
  const auto entries = journal();
  EXPECT_EQ(std::vector<std::string>(entries.end() - 3, entries.end()),
            (std::vector<std::string>{"cursor:hand", "url:http://www.example.com/", "cursor:arrow"}));

  // "More" is page 1, so the status reads "tab 1", and inside, on that page within box, can now be
  // clicked.
  ok(act("tab", "tabs", {{"page", "More"}}));
  EXPECT_EQ(status(), "tab 1");
  ok(act("click", "inside"));
}

TEST_F(AutomationTest, RefusesWhatAPersonCouldNotDo) {
  // The direction must be a string. Before page 1 is chosen, inside is refused as not visible.
  EXPECT_NE(refusal(act("stepper", "arrows", {{"direction", 5}})).find("string"), std::string::npos);
  EXPECT_NE(refusal(act("click", "inside")).find("not visible"), std::string::npos) << "on a tab not chosen";
  ok(act("tab", "tabs", {{"page", 1}}));
  EXPECT_NE(refusal(act("click", "hidden")).find("not visible"), std::string::npos);
  EXPECT_NE(refusal(act("click", "disabled")).find("disabled"), std::string::npos);
  // Once page 1 is chosen, okButton on page 0 is no longer visible.
  EXPECT_NE(refusal(act("click", "okButton")).find("not visible"), std::string::npos);
  EXPECT_NE(refusal(act("type", "tick", {{"text", "x"}})).find("not a text field"), std::string::npos);
  EXPECT_NE(refusal(act("click", "nothing")).find("no control"), std::string::npos);
  // demoBeep is disabled while tick is unchecked.
  EXPECT_NE(refusal({{"op", "menu"}, {"item", "demoBeep"}}).find("disabled"), std::string::npos);
  EXPECT_NE(refusal({{"op", "fly"}}).find("unknown op"), std::string::npos);

  // Malformed JSON and a non-object both get ok false, and the program keeps answering afterwards.
  const json garbage = program_.rawRequest("{not json");
  EXPECT_FALSE(garbage.value("ok", true));
  const json notObject = program_.rawRequest("[1,2]");
  EXPECT_FALSE(notObject.value("ok", true));
  ok({{"op", "windows"}});  // still serving
}

TEST_F(AutomationTest, MenusShowTheirEnablingAndChooseItems) {
  // Scans every menu's items. Whether the item is enabled follows tick through
  // demoWnd::EnableMenuItems.
  auto demoBeepEnabled = [&] {
    const json answer = ok({{"op", "menus"}});
    for (const json& menu : answer["menus"]) {
      for (const json& item : menu["items"]) {
        if (item["name"] == "demoBeep") return item["enabled"].get<bool>();
      }
    }
    ADD_FAILURE() << "no demoBeep item";
    return false;
  };
  EXPECT_FALSE(demoBeepEnabled());
  ok(act("click", "tick"));
  EXPECT_TRUE(demoBeepEnabled());
  // Empties the journal, so the next read holds only what the menu choice caused.
  journal();
  ok({{"op", "menu"}, {"item", "demoBeep"}});
  EXPECT_EQ(journal(), std::vector<std::string>{"beep:"});
}

// The click answers at once with the pending alert while the handler is still blocked in
// ShowAlert. The status stays "ready" until a button is chosen.
TEST_F(AutomationTest, AnAlertAnswersItsRequestAndWaitsForTheButton) {
  const json clicked = ok(act("click", "okButton"));
  ASSERT_TRUE(clicked.contains("alert")) << clicked.dump();
  EXPECT_EQ(clicked["alert"]["message"], "Proceed?");
  EXPECT_EQ(clicked["alert"]["buttons"], (json{"Proceed", "Stop"}));
  EXPECT_EQ(status(), "ready") << "the handler waits for the answer";
  EXPECT_EQ(ok({{"op", "alert"}})["alert"]["title"], "Question");
  // An unknown button name is refused and the alert remains open. "Stop" is the second button, so
  // the handler writes "stopped".
  EXPECT_FALSE(program_.request({{"op", "answer"}, {"button", "Maybe"}}).value("ok", true));
  ok({{"op", "answer"}, {"button", "Stop"}});
  EXPECT_EQ(status(), "stopped");
  EXPECT_TRUE(ok({{"op", "alert"}})["alert"].is_null());
  EXPECT_FALSE(program_.request({{"op", "answer"}}).value("ok", true)) << "no alert to answer";
}

// The three lines are written in one go. The first reply carries the alert, rawRequest("") reads
// the next reply without sending anything, and request 3 must see the status set after the handler
// resumed. Button 1 is Stop.
TEST(AutomationProgram, RequestsAfterAnAnswerSeeTheHandlerGoOn) {
  // Sent in one go, without waiting for answers: the request after the
  // answer must see what the handler did with it.
  platform::testing::TempFolder volume;
  ProgramUnderTest program(CONTROLS_DEMO_PATH, {"--volume", volume.path()});
  const json clicked = program.rawRequest(R"({"id":1,"op":"click","window":"demoWnd","control":"okButton"})"
                                          "\n"
                                          R"({"id":2,"op":"answer","button":1})"
                                          "\n"
                                          R"({"id":3,"op":"control","window":"demoWnd","control":"status"})");
  EXPECT_TRUE(clicked.contains("alert")) << clicked.dump();
  const json answered = program.rawRequest("");
  EXPECT_EQ(answered.value("id", 0), 2) << answered.dump();
  const json status = program.rawRequest("");
  EXPECT_EQ(status["control"]["text"], "stopped") << status.dump();
}

TEST_F(AutomationTest, TheManualClockMovesOnlyWhenAdvanced) {
  EXPECT_EQ(ok({{"op", "now"}})["now"], "2004-02-06 10:00:00");
  // 3500 ms with a 1000 ms timer gives three ticks and moves the clock three seconds; the half
  // second left over does not fire another tick.
  ok({{"op", "advance"}, {"ms", 3500}});
  EXPECT_EQ(ok(act("control", "log"))["control"]["text"], "log starts\rtick\rtick\rtick\r");
  EXPECT_EQ(ok({{"op", "now"}})["now"], "2004-02-06 10:00:03");
  // setDate replies with the new time.
  EXPECT_EQ(ok({{"op", "setDate"}, {"date", "2004-03-01 02:59:30"}})["now"], "2004-03-01 02:59:30");
  // Succeeds at once because the log already contains "tick"; the "never" wait fails after its 50
  // ms timeout.
  ok({{"op", "waitText"},
      {"window", "demoWnd"},
      {"control", "log"},
      {"contains", "tick"},
      {"timeoutMs", 100}});
  EXPECT_FALSE(program_
                   .request({{"op", "waitText"},
                             {"window", "demoWnd"},
                             {"control", "log"},
                             {"contains", "never"},
                             {"timeoutMs", 50}})
                   .value("ok", true));
}

TEST_F(AutomationTest, RunsARealProcessAndWaitsUntilItsOutputIsIn) {
  ok(act("click", "runButton"));
  // Waits until there has been no activity for 200 ms, giving up after 10 s, so the process's
  // output and completion are both in.
  ok({{"op", "waitQuiet"}, {"quietMs", 200}, {"timeoutMs", 10000}});
  ok({{"op", "waitText"}, {"window", "demoWnd"}, {"control", "log"}, {"contains", "[exit 0]"}});
  // The process's output keeps its own \r\n line ends, after the log's \r.
  EXPECT_EQ(ok(act("control", "log"))["control"]["text"], "log starts\rhello\r\nworld\r\n[exit 0]");
  EXPECT_FALSE(ok(act("control", "sh"))["control"]["running"].get<bool>());
}

TEST_F(AutomationTest, EndsWhenInputClosesOrThePersonQuits) {
  ok({{"op", "menu"}, {"item", "fileQuit"}});
  EXPECT_EQ(program_.finish(), 0);
}

TEST(AutomationProgram, EndsWhenStandardInputCloses) {
  platform::testing::TempFolder volume;
  ProgramUnderTest program(CONTROLS_DEMO_PATH, {"--volume", volume.path()});
  EXPECT_TRUE(program.request({{"op", "windows"}}).value("ok", false));
  EXPECT_EQ(program.finish(), 0);
}

// An unrecognised option ends the program with status 2.
TEST(AutomationProgram, RejectsAnUnknownPlatformOption) {
  ProgramUnderTest program(CONTROLS_DEMO_PATH, {"--bogus"});
  EXPECT_EQ(program.finish(), 2);
}

}  // namespace
