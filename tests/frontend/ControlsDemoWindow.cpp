/*
 * Builds the demo window and its application object. The constructor places the controls on the
 * tab panel's pages, sets their bounds, and wires each handler to write to the status label or the
 * log, so every action can be observed from outside. The window's menu hooks enable Beep from the
 * check box and handle two items. DemoApp adds the menu items when it is constructed, clears the
 * shared menu bar when it is destroyed, opens the window and handles Quit.
 */
#include "tests/frontend/ControlsDemoWindow.h"

#include "platform/Console.h"

#include <initializer_list>

namespace demo {

using namespace platform;

demoWnd::demoWnd() : Window("demoWnd", WindowKind::Document, "Every Control", 500, 400) {
  // Everything but the group box and the two refusal buttons goes on page 0.
  for (Control* control :
       std::initializer_list<Control*>{&okButton, &tick, &red, &green, &colour, &name, &log, &status, &rows,
                                       &bar, &arrows, &busy, &line, &logo}) {
    control->placeOn(tabs, 0);
  }
  box.placeOn(tabs, 1);
  // inside is placed in box rather than on a page, so it can be clicked only once page 1, which
  // holds box, is chosen.
  inside.placeIn(box);
  hidden.placeOn(tabs, 1);
  hidden.Visible(false);
  disabled.placeOn(tabs, 1);
  disabled.Enabled(false);
  layout();

  okButton.Default(true);
  okButton.Action = [this] {
    // ShowAlert blocks until a button is chosen and returns its index: 0 for "Proceed", and any
    // other index gives "stopped".
    const int pressed = ShowAlert(AlertRequest{"alert", "Question", "Proceed?", "", {"Proceed", "Stop"}});
    status.Text(pressed == 0 ? "proceeded" : "stopped");
  };
  tick.Action = [this] { status.Text(tick.Value() ? "ticked" : "unticked"); };
  red.Action = [this] { status.Text("red"); };
  green.Action = [this] { status.Text("green"); };
  colour.AddRow("Weekly");
  colour.AddRow("Monthly");
  colour.Change = [this] { status.Text("chose " + colour.Text()); };
  // nameChanges counts every change event, whether it comes from typing or from setting the text.
  name.TextChange = [this] {
    ++nameChanges;
    status.Text(std::to_string(nameChanges) + " changes: " + name.Text());
  };
  log.AppendText("log starts\r");
  rows.AddRow("first");
  rows.AddRow("second");
  rows.RowPicture(1, "statdone");
  // A maximum of 0 is what the automation dump reports as indeterminate.
  bar.Maximum(0);
  arrows.Up = [this] { status.Text("up"); };
  arrows.Down = [this] { status.Text("down"); };
  logo.Backdrop("icon64Pan");
  // Returns true; the tests see MouseUp arrive after it.
  logo.MouseDown = [](int, int) {
    OpenURL("http://www.example.com/");
    return true;
  };
  logo.MouseUp = [this](int, int) { status.Text("released"); };
  logo.MouseEnter = [](int, int) { SetMouseCursor("hand"); };
  logo.MouseExit = [](int, int) { SetMouseCursor("arrow"); };
  // The clock fires repeatedly every 1000 ms, adding one "tick" line per period.
  clock.Action = [this] { log.AppendText("tick\r"); };
  tabs.Change = [this] { status.Text("tab " + std::to_string(tabs.Value())); };
  runButton.placeOn(tabs, 0);
  // The doubled backslash makes the shell receive \n, which printf turns into line breaks.
  runButton.Action = [this] { sh.Execute("printf 'hello\\nworld\\n'"); };
  // Appends whatever has arrived so far; Completed then adds the process's exit code.
  sh.DataAvailable = [this] { log.AppendText(sh.ReadAll()); };
  sh.Completed = [this] { log.AppendText("[exit " + std::to_string(sh.ErrorCode()) + "]"); };
}

// Coordinates are relative to the window, also for controls on pages and inside box.
void demoWnd::layout() {
  // Window coordinates; the tab panel's pages hold their controls below its tabs.
  tabs.setBounds(10, 10, 480, 300);
  okButton.setBounds(24, 50, 90, 20);
  runButton.setBounds(124, 50, 90, 20);
  tick.setBounds(24, 82, 110, 18);
  red.setBounds(144, 82, 70, 18);
  green.setBounds(224, 82, 80, 18);
  colour.setBounds(314, 80, 150, 22);
  name.setBounds(24, 110, 190, 22);
  status.setBounds(224, 113, 240, 16);
  log.setBounds(24, 142, 250, 90);
  rows.setBounds(284, 142, 180, 90);
  bar.setBounds(24, 246, 180, 16);
  arrows.setBounds(214, 242, 13, 24);
  busy.setBounds(238, 246, 16, 16);
  line.setBounds(24, 276, 250, 2);
  logo.setBounds(400, 236, 64, 64);
  box.setBounds(24, 50, 200, 80);
  inside.setBounds(44, 86, 90, 20);
  hidden.setBounds(244, 60, 90, 20);
  disabled.setBounds(244, 92, 90, 20);
}

void demoWnd::Open() { WriteToConsole("demo window open"); }

// demoBeep is enabled only while tick is checked.
void demoWnd::EnableMenuItems(MenuBar& menus) { menus.item("demoBeep")->Enabled(tick.Value()); }

// Returns true for the two items it handles and false for any other item.
bool demoWnd::MenuAction(const std::string& item) {
  if (item == "demoSelectAll") {
    name.select(0, name.length());
    status.Text("selected all");
    return true;
  }
  if (item != "demoBeep") return false;
  Beep();
  return true;
}

DemoApp::DemoApp() {
  MenuBar& bar = MenuBar::instance();
  bar.addItem("File", MenuItem("fileQuit", "Quit", "Command-Q")).role("quit");
  // The false argument creates Beep disabled, matching tick, which starts unchecked.
  bar.addItem("Demo", MenuItem("demoBeep", "Beep", "Command-B", false));
  bar.addItem("Demo", MenuItem("demoSelectAll", "Select All", "Command-A"));
}

// The menu bar is a shared instance, so the destructor clears the items the constructor added.
DemoApp::~DemoApp() { MenuBar::instance().clear(); }

void DemoApp::Open() { Windows::instance<demoWnd>(); }

// Handles only fileQuit, which ends the program; any other item returns false.
bool DemoApp::MenuAction(const std::string& item) {
  if (item != "fileQuit") return false;
  Quit();
  return true;
}

}  // namespace demo
