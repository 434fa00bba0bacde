/*
 * Exercises the headless window layer. Windows are built through the Windows registry, which keeps
 * one instance per class, opens each control in creation order and then the window, and destroys
 * them all in TearDown. Controls report changes to ModelObservers and the Journal, menu commands
 * pass through an enabling pass before dispatch, and alerts go through a replaceable presenter.
 * gLog gathers Open and CloseEvent calls, and SetUp clears it and the Journal so each test starts
 * from empty shared state.
 */
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Journal.h"
#include "platform/Menu.h"
#include "platform/ModelObserver.h"
#include "platform/Window.h"
#include "platform/WindowTimer.h"
#include "platform/testing/ManualLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Shared by all tests and cleared in WindowTest::SetUp.
std::vector<std::string> gLog;

class SampleWnd : public Window {
 public:
  // controls() lists the members in declaration order, which fixes the open order that the first
  // test checks.
  SampleWnd() : Window("sampleWnd", WindowKind::Document, "Sample", 400, 300) {
    for (Control* control : controls()) {
      control->Open = [name = control->name()] { gLog.push_back("open " + name); };
    }
    tabs.setBounds(10, 10, 380, 200);
    // Page index 1 is the second tab, so this button is not reachable until tabs.Value(1).
    onPage1.placeOn(tabs, 1);
    inBox.placeIn(box);
    a.click();  // selected before any Open runs: construction is not an event
    // Close() runs from inside the button's own handler, and the close test depends on that being
    // allowed.
    close.Action = [this] { Close(); };
    ticker.Action = [this] { ++ticks; };
  }
  void Open() override { gLog.push_back("open window"); }
  void CloseEvent() override { gLog.push_back("close window"); }

  TabPanel tabs{*this, "tabs", {"One", "Two"}};
  CheckBox check{*this, "check", "Check"};
  RadioButton a{*this, "a", "A"};
  RadioButton b{*this, "b", "B"};
  // The trailing 1 puts c in a radio group apart from a and b.
  RadioButton c{*this, "c", "C", 1};
  PopupMenu popup{*this, "popup"};
  EditField field{*this, "field"};
  EditField log{*this, "log", true};
  GroupBox box{*this, "box", "Box"};
  PushButton inBox{*this, "inBox", "In box"};
  PushButton onPage1{*this, "onPage1", "On page two"};
  PushButton close{*this, "close", "Close"};
  Canvas canvas{*this, "canvas"};
  // Fires every 100 ms while the window lives, and ticks counts its firings.
  WindowTimer ticker{*this, "ticker", Timer::ModeMultiple, 100};
  int ticks = 0;
};

class OtherWnd : public Window {
 public:
  explicit OtherWnd() : Window("otherWnd", WindowKind::MovableModal, "Other", 200, 100) {}
  PushButton ok{*this, "ok", "OK"};
};

class SheetWnd : public Window {
 public:
  SheetWnd() : Window("sheetWnd", WindowKind::Sheet, "Sheet", 200, 100) {}
};

// Records each notification as "name.property" or "name += text", so tests can compare one flat
// list.
struct Recorder : ModelObserver {
  void controlChanged(Control& control, std::string_view property) override {
    events.push_back(control.name() + "." + std::string(property));
  }
  void textAppended(EditField& field, std::string_view appended) override {
    events.push_back(field.name() + " += " + std::string(appended));
  }
  std::vector<std::string> events;
};

class WindowTest : public testing::ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    gLog.clear();
    Journal::instance().clear();
    // The Journal is a singleton, so it is emptied and enabled for each test and disabled again in
    // TearDown.
    Journal::instance().setEnabled(true);
  }
  void TearDown() override {
    // Destroys every registered window, so the next test's instance<>() builds a fresh one.
    Windows::destroyAll();
    Journal::instance().setEnabled(false);
    ManualLoopTest::TearDown();
  }
};

TEST_F(WindowTest, OpensControlsInCreationOrderThenTheWindowAndKeepsOneInstance) {
  // The Open handlers are installed by the constructor, so they exist before
  // the registry runs them.
  SampleWnd& window = Windows::instance<SampleWnd>();
  const std::vector<std::string> expected{"open tabs",   "open check",  "open a",       "open b",
                                          "open c",      "open popup",  "open field",   "open log",
                                          "open box",    "open inBox",  "open onPage1", "open close",
                                          "open canvas", "open ticker", "open window"};
  EXPECT_EQ(gLog, expected);
  // A second instance<>() returns the same object instead of building another.
  EXPECT_EQ(&Windows::instance<SampleWnd>(), &window);
  EXPECT_TRUE(window.Visible());
  EXPECT_TRUE(window.frontmost());
  settle();
  // settle() drains the loop so that the pending paint of the newly shown window happens.
  EXPECT_EQ(window.paintCount(), 1) << "a shown window is painted once headless";
}

TEST_F(WindowTest, CodeChangesRunTheUserHandlerOnlyWhenTheValueChanges) {
  SampleWnd& window = Windows::instance<SampleWnd>();
  int checkActions = 0;
  int popupChanges = 0;
  int textChanges = 0;
  int tabChanges = 0;
  window.check.Action = [&] { ++checkActions; };
  window.popup.Change = [&] { ++popupChanges; };
  window.field.TextChange = [&] { ++textChanges; };
  window.tabs.Change = [&] { ++tabChanges; };
  window.popup.AddRow("Weekly");
  window.popup.AddRow("Monthly");

  // Each pair sets the same value twice; only the first call changes anything, so every counter
  // ends at 1.
  window.check.Value(true);
  window.check.Value(true);
  window.popup.ListIndex(1);
  window.popup.ListIndex(1);
  window.popup.ListIndex(7);  // no such row: ignored
  window.field.Text("3");
  window.field.Text("3");
  window.tabs.Value(1);
  window.tabs.Value(1);

  EXPECT_EQ(checkActions, 1);
  EXPECT_EQ(popupChanges, 1);
  // Text() follows the chosen row.
  EXPECT_EQ(window.popup.Text(), "Monthly");
  EXPECT_EQ(textChanges, 1);
  EXPECT_EQ(tabChanges, 1);
}

TEST_F(WindowTest, RadioButtonsOfAGroupExcludeEachOther) {
  SampleWnd& window = Windows::instance<SampleWnd>();
  std::vector<std::string> actions;
  window.a.Action = [&] { actions.push_back("a"); };
  window.b.Action = [&] { actions.push_back("b"); };
  window.c.Action = [&] { actions.push_back("c"); };
  // The constructor selected a before this Action existed.
  EXPECT_TRUE(window.a.Value());

  window.b.click();
  window.c.Value(true);  // another group: a and b are left alone
  window.b.click();      // already selected: nothing happens
  EXPECT_FALSE(window.a.Value());
  EXPECT_TRUE(window.b.Value());
  EXPECT_TRUE(window.c.Value());
  // Deselecting a runs no Action for it; only b and c report being selected.
  EXPECT_EQ(actions, (std::vector<std::string>{"b", "c"}));
}

TEST_F(WindowTest, AHandlerMayCloseItsOwnWindowWhichStopsItsTimers) {
  SampleWnd& window = Windows::instance<SampleWnd>();
  advance(250);
  // At 100 ms per tick, 250 ms gives ticks at 100 and 200.
  EXPECT_EQ(window.ticks, 2);
  window.close.push();  // closes from inside its own handler
  EXPECT_EQ(Windows::existing<SampleWnd>(), nullptr);
  EXPECT_EQ(gLog.back(), "close window");
  advance(1000);  // the timer died with the window; nothing fires on freed memory

  // The registry builds a fresh window, so ticks starts over at 0.
  SampleWnd& again = Windows::instance<SampleWnd>();
  EXPECT_NE(Windows::byName("sampleWnd"), nullptr);
  EXPECT_EQ(again.ticks, 0);

  std::vector<std::string> kinds;
  for (const auto& entry : Journal::instance().entries()) kinds.push_back(entry.kind + " " + entry.text);
  // The journal holds one open and one close per window lifetime, in order.
  EXPECT_EQ(kinds, (std::vector<std::string>{"windowOpened sampleWnd", "windowClosed sampleWnd",
                                             "windowOpened sampleWnd"}));
}

TEST_F(WindowTest, ObserversSeeEveryChangeAHideAndShowAndOnlyAppendedText) {
  SampleWnd& window = Windows::instance<SampleWnd>();
  Recorder recorder;
  ModelObservers::add(&recorder);
  window.field.Visible(false);
  window.field.Visible(true);
  window.log.AppendText("first\r\n");
  window.log.AppendText("second");
  window.check.Value(true);
  ModelObservers::remove(&recorder);

  // Each Visible call is reported, even though the second only undoes the first, and each
  // AppendText reports just the piece added instead of the whole text.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"field.visible", "field.visible", "log += first\r\n",
                                                       "log += second", "check.value"}));
  EXPECT_EQ(window.field.showCount(), 1);
  EXPECT_EQ(window.log.Text(), "first\r\nsecond");
  // CRLF counts as one line break, so the two pieces give two lines.
  EXPECT_EQ(window.log.lineCount(), 2);
}

TEST_F(WindowTest, ObserversLearnWhichWindowCameToTheFront) {
  struct FrontRecorder : ModelObserver {
    void windowChanged(Window& window, std::string_view property) override {
      // Only front changes are kept; visible and other properties are ignored.
      if (property == "front") fronts.push_back(window.name());
    }
    std::vector<std::string> fronts;
  } recorder;
  ModelObservers::add(&recorder);
  // The only window shown is in front already: its "visible" says so.
  SampleWnd& sample = Windows::instance<SampleWnd>();
  // Creating another window brings it to the front, which produces the first front event.
  OtherWnd& other = Windows::instance<OtherWnd>();
  other.Show();  // in front already: nothing changes
  // Showing the window behind brings it forward and reports it.
  sample.Show();
  ModelObservers::remove(&recorder);
  EXPECT_EQ(recorder.fronts, (std::vector<std::string>{"otherWnd", "sampleWnd"}));
}

TEST_F(WindowTest, TypingChangesTheTextOnceACharacterAtTheSelection) {
  SampleWnd& window = Windows::instance<SampleWnd>();
  EditField& field = window.field;
  std::vector<std::string> seen;
  field.TextChange = [&] { seen.push_back(field.Text()); };
  field.Text("12:00");
  seen.clear();
  // Selects "12". The first typed character replaces the selection, and each later character goes
  // in at the caret with its own TextChange.
  field.select(0, 2);
  field.typeText("é3");
  EXPECT_EQ(seen, (std::vector<std::string>{"é:00", "é3:00"}));
  // Positions and lengths count é as a single character.
  EXPECT_EQ(field.SelStart(), 2);
  EXPECT_EQ(field.SelLength(), 0);
  EXPECT_EQ(field.length(), 5);

  field.select(0, 100);  // clamped to the text
  EXPECT_EQ(field.SelLength(), 5);
  field.Copy();
  // A caret at the end with nothing selected, so Paste appends the copied text.
  field.select(5, 0);
  field.Paste();
  EXPECT_EQ(field.Text(), "é3:00é3:00");
}

TEST_F(WindowTest, LineCountsFollowCrLfEvenWhenSplitAcrossAppends) {
  SampleWnd& window = Windows::instance<SampleWnd>();
  struct Case {
    std::vector<std::string> pieces;
    int lines;
  };
  const std::vector<Case> cases{
      {{"a\r", "\nb"}, 2}, {{"a\rb\rc"}, 3}, {{"a\n\nb"}, 3}, {{"a\r\n", "\r\n"}, 3}, {{""}, 1},
  };
  for (const Case& c : cases) {
    window.log.Text("");
    for (const auto& piece : c.pieces) window.log.AppendText(piece);
    EXPECT_EQ(window.log.lineCount(), c.lines) << ::testing::PrintToString(c.pieces);
  }
  // The scroll position is clamped to the last line index.
  window.log.ScrollPosition(1000000);
  EXPECT_EQ(window.log.ScrollPosition(), window.log.lineCount() - 1);
}

TEST_F(WindowTest, ReachabilityFollowsTabPagesGroupBoxesSheetsAndModalWindows) {
  SampleWnd& window = Windows::instance<SampleWnd>();
  EXPECT_FALSE(window.onPage1.reachable()) << "its tab page is not chosen";
  window.tabs.Value(1);
  EXPECT_TRUE(window.onPage1.reachable());
  // A disabled group box leaves its buttons reachable but not actionable.
  window.box.Enabled(false);
  EXPECT_TRUE(window.inBox.reachable());
  EXPECT_FALSE(window.inBox.actionable()) << "its group box is disabled";

  EXPECT_TRUE(window.acceptsInput());
  // The sheet attaches to the sample window, which then refuses input while the sheet is open.
  SheetWnd& sheet = Windows::instance<SheetWnd>();
  EXPECT_EQ(sheet.sheetParent(), &window);
  EXPECT_FALSE(window.acceptsInput());
  EXPECT_TRUE(sheet.acceptsInput());
  OtherWnd& modal = Windows::instance<OtherWnd>();
  EXPECT_FALSE(sheet.acceptsInput()) << "a movable modal window blocks those behind it";
  EXPECT_TRUE(modal.acceptsInput());
  // Closing the modal and then the sheet unblocks the windows behind them in turn.
  modal.Close();
  sheet.Close();
  EXPECT_TRUE(window.acceptsInput());
}

TEST_F(WindowTest, CanvasGetsMouseUpOnlyWhenItClaimedTheMouse) {
  SampleWnd& window = Windows::instance<SampleWnd>();
  std::vector<std::string> events;
  bool claim = false;
  window.canvas.MouseDown = [&](int, int) {
    events.push_back("down");
    return claim;
  };
  window.canvas.MouseUp = [&](int, int) { events.push_back("up"); };
  // Because MouseDown made no claim, the matching mouseUp is dropped.
  window.canvas.mouseDown(1, 1);
  window.canvas.mouseUp(1, 1);
  claim = true;
  window.canvas.mouseDown(1, 1);
  window.canvas.mouseUp(1, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "down", "up"}));

  window.canvas.Paint = [](Graphics& g) {
    g.ForeColor = Color{0, 0, 255};
    g.Underline = true;
    g.DrawString("link", 0, 10);
  };
  // Refresh paints at once, so the drawing list is ready without settling the loop. It records one
  // entry per DrawString, carrying the graphics state at that moment.
  window.canvas.Refresh();
  ASSERT_EQ(window.canvas.drawing().size(), 1U);
  EXPECT_EQ(window.canvas.drawing()[0].color, (Color{0, 0, 255}));
  EXPECT_TRUE(window.canvas.drawing()[0].underline);
}

class MenuApp : public Application {
 public:
  // Runs in the enabling pass before each choose, so appItemOn decides whether appItem can be
  // chosen.
  void EnableMenuItems(MenuBar& menus) override { menus.item("appItem")->Enabled(appItemOn); }
  bool MenuAction(const std::string& item) override {
    // Returning false leaves the item to the other handlers.
    if (item != "appItem") return false;
    handled.push_back("app " + item);
    return true;
  }
  bool appItemOn = false;
  std::vector<std::string> handled;
};

class MenuWnd : public Window {
 public:
  MenuWnd() : Window("menuWnd", WindowKind::Document, "Menus", 300, 200) {}
  void EnableMenuItems(MenuBar& menus) override { menus.item("windowItem")->Enabled(true); }
  bool MenuAction(const std::string& item) override {
    if (item != "windowItem") return false;
    handled.push_back("window " + item);
    return true;
  }
  EditField field{*this, "field"};
  std::vector<std::string> handled;
};

TEST_F(WindowTest, MenuEnablingRunsBeforeChoosingAndActionsGoToTheFrontWindowFirst) {
  MenuApp app;
  MenuBar& bar = MenuBar::instance();
  // MenuBar is a singleton, so it is cleared here and again at the end of the test.
  bar.clear();
  bar.addMenu("Edit", "Edit");
  // The final false creates the item disabled, and only an enabling pass turns it on.
  bar.addItem("Edit", MenuItem("appItem", "App item", "", false));
  bar.addItem("Edit", MenuItem("windowItem", "Window item", "", false));
  bar.addItem("Edit", MenuItem("always", "Always", "Command-A"));
  bar.addItem("Edit", MenuItem("EditCopy", "Copy", "Command-C")).role("copy");
  bar.addItem("Edit", MenuItem("EditPaste", "Paste", "Command-V")).role("paste");

  EXPECT_FALSE(bar.choose("appItem")) << "disabled by the application's pass";
  app.appItemOn = true;
  EXPECT_TRUE(bar.choose("appItem"));
  EXPECT_EQ(app.handled, std::vector<std::string>{"app appItem"});

  MenuWnd& window = Windows::instance<MenuWnd>();
  // Disabled by hand, yet choose still succeeds because the window's enabling pass runs first and
  // turns it on again.
  bar.item("windowItem")->Enabled(false);
  EXPECT_TRUE(bar.choose("windowItem"));
  EXPECT_EQ(window.handled, std::vector<std::string>{"window windowItem"});

  // Unhandled edit commands go to the focused text field.
  app.appItemOn = false;
  window.field.Text("abc");
  window.setFocus(&window.field);
  window.field.select(0, 1);
  EXPECT_TRUE(bar.choose("EditCopy"));
  // Pasting "a" over the selected "a" leaves the text unchanged.
  EXPECT_TRUE(bar.choose("EditPaste"));
  EXPECT_EQ(window.field.Text(), "abc");
  window.field.select(3, 0);
  EXPECT_TRUE(bar.choose("EditPaste"));
  EXPECT_EQ(window.field.Text(), "abca");
  bar.clear();
}

TEST_F(WindowTest, AlertWaitsForItsAnswerWhileTheLoopRuns) {
  // setPresenter takes ownership, so a reference is kept to drive the presenter after the move.
  auto owned = std::make_unique<HeadlessPresenter>();
  HeadlessPresenter& headless = *owned;
  setPresenter(std::move(owned));
  // ShowAlert now blocks its caller, while the loop keeps running other events until answer() is
  // called.
  headless.setWaitsForAnswers(true);
  int pressed = -1;
  std::vector<std::string> order;
  headless.onAlertShown = [&](const AlertRequest& alert) { order.push_back("shown " + alert.message); };
  loop().post([&] {
    AlertRequest alert;
    alert.message = "Remove everything?";
    alert.buttons = {"Uninstall", "Cancel"};
    pressed = ShowAlert(alert);
    order.push_back("handler resumes");
  });
  loop().post([&] {
    order.push_back("answer");
    // There are only two buttons, so index 5 is refused and the alert stays open until index 1 is
    // given.
    EXPECT_FALSE(headless.answer(5));
    EXPECT_TRUE(headless.answer(1));
  });
  settle();
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"shown Remove everything?", "answer", "handler resumes"}));

  // A scripted answer settles the next alert without waiting.
  headless.scriptAnswer(0);
  MsgBox("Done.");  // answered from the script at once
  EXPECT_EQ(Journal::instance().entries().back().kind, "message");
  // Removes the test presenter before the next test.
  setPresenter(nullptr);
}

}  // namespace
}  // namespace platform
