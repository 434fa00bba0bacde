// A small program with one window holding every kind of control, used to
// drive the automation front end end to end.
#include "frontend/FrontEnd.h"
#include "platform/Application.h"
#include "platform/Console.h"
#include "platform/Controls.h"
#include "platform/Menu.h"
#include "platform/Window.h"
#include "platform/WindowShell.h"
#include "platform/WindowTimer.h"

#include <string>

namespace {

using namespace platform;

class demoWnd : public Window {
 public:
  demoWnd() : Window("demoWnd", WindowKind::Document, "Every Control", 500, 400) {
    tabs.setBounds(10, 10, 480, 300);
    for (Control* control : std::initializer_list<Control*>{&okButton, &tick, &red, &green, &colour, &name, &log,
                                                            &status, &rows, &bar, &arrows, &busy, &line, &logo}) {
      control->placeOn(tabs, 0);
    }
    box.placeOn(tabs, 1);
    inside.placeIn(box);
    hidden.placeOn(tabs, 1);
    hidden.Visible(false);
    disabled.placeOn(tabs, 1);
    disabled.Enabled(false);

    okButton.Default(true);
    okButton.Action = [this] {
      const int pressed = ShowAlert(AlertRequest{"alert", "Question", "Proceed?", "", {"Proceed", "Stop"}});
      status.Text(pressed == 0 ? "proceeded" : "stopped");
    };
    tick.Action = [this] { status.Text(tick.Value() ? "ticked" : "unticked"); };
    red.Action = [this] { status.Text("red"); };
    green.Action = [this] { status.Text("green"); };
    colour.AddRow("Weekly");
    colour.AddRow("Monthly");
    colour.Change = [this] { status.Text("chose " + colour.Text()); };
    name.TextChange = [this] { ++nameChanges; status.Text(std::to_string(nameChanges) + " changes: " + name.Text()); };
    log.AppendText("log starts\r");
    rows.AddRow("first");
    rows.AddRow("second");
    rows.RowPicture(1, "doneIcon");
    bar.Maximum(0);
    arrows.Up = [this] { status.Text("up"); };
    arrows.Down = [this] { status.Text("down"); };
    logo.Backdrop("logo");
    logo.MouseDown = [](int, int) {
      OpenURL("http://www.example.com/");
      return true;
    };
    logo.MouseUp = [this](int, int) { status.Text("released"); };
    logo.MouseEnter = [](int, int) { SetMouseCursor("hand"); };
    logo.MouseExit = [](int, int) { SetMouseCursor("arrow"); };
    clock.Action = [this] { log.AppendText("tick\r"); };
    tabs.Change = [this] { status.Text("tab " + std::to_string(tabs.Value())); };
    runButton.placeOn(tabs, 0);
    runButton.Action = [this] { sh.Execute("printf 'hello\\nworld\\n'"); };
    sh.DataAvailable = [this] { log.AppendText(sh.ReadAll()); };
    sh.Completed = [this] { log.AppendText("[exit " + std::to_string(sh.ErrorCode()) + "]"); };
  }

  void Open() override { WriteToConsole("demo window open"); }
  void EnableMenuItems(MenuBar& menus) override { menus.item("demoBeep")->Enabled(tick.Value()); }
  bool MenuAction(const std::string& item) override {
    if (item != "demoBeep") return false;
    Beep();
    return true;
  }

  TabPanel tabs{*this, "tabs", {"Controls", "More"}};
  PushButton okButton{*this, "okButton", "OK"};
  CheckBox tick{*this, "tick", "Tick me"};
  RadioButton red{*this, "red", "Red"};
  RadioButton green{*this, "green", "Green"};
  PopupMenu colour{*this, "colour"};
  EditField name{*this, "name"};
  EditField log{*this, "log", true};
  StaticText status{*this, "status", "ready"};
  ListBox rows{*this, "rows"};
  ProgressBar bar{*this, "bar"};
  UpDownArrows arrows{*this, "arrows"};
  ChasingArrows busy{*this, "busy"};
  Separator line{*this, "line"};
  Canvas logo{*this, "logo"};
  GroupBox box{*this, "box", "Group"};
  PushButton inside{*this, "inside", "Inside"};
  PushButton hidden{*this, "hidden", "Hidden"};
  PushButton disabled{*this, "disabled", "Disabled"};
  WindowTimer clock{*this, "clock", Timer::ModeMultiple, 1000};
  PushButton runButton{*this, "runButton", "Run"};
  WindowShell sh{*this, "sh", Shell::ModeInteractive, 0};
  int nameChanges = 0;
};

class DemoApp : public Application {
 public:
  DemoApp() {
    MenuBar& bar = MenuBar::instance();
    bar.addItem("File", MenuItem("fileQuit", "Quit", "Command-Q")).role("quit");
    bar.addItem("Demo", MenuItem("demoBeep", "Beep", "", false));
  }
  void Open() override { Windows::instance<demoWnd>(); }
  bool MenuAction(const std::string& item) override {
    if (item != "fileQuit") return false;
    Quit();
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  return frontend::runProgram(argc, argv, [] {
    static DemoApp app;
    app.Open();
  });
}
