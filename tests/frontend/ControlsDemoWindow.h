// The demo program's window, holding every kind of control, and its
// application object with a small menu bar. The demo program runs them under
// either front end; the desktop front end's tests mirror them in process.
#pragma once

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Menu.h"
#include "platform/Window.h"
#include "platform/WindowShell.h"
#include "platform/WindowTimer.h"

#include <string>

namespace demo {

class demoWnd : public platform::Window {
 public:
  demoWnd();

  void Open() override;
  void EnableMenuItems(platform::MenuBar& menus) override;
  bool MenuAction(const std::string& item) override;

  platform::TabPanel tabs{*this, "tabs", {"Controls", "More"}};
  platform::PushButton okButton{*this, "okButton", "OK"};
  platform::CheckBox tick{*this, "tick", "Tick me"};
  platform::RadioButton red{*this, "red", "Red"};
  platform::RadioButton green{*this, "green", "Green"};
  platform::PopupMenu colour{*this, "colour"};
  platform::EditField name{*this, "name"};
  platform::EditField log{*this, "log", true};
  platform::StaticText status{*this, "status", "ready"};
  platform::ListBox rows{*this, "rows"};
  platform::ProgressBar bar{*this, "bar"};
  platform::UpDownArrows arrows{*this, "arrows"};
  platform::ChasingArrows busy{*this, "busy"};
  platform::Separator line{*this, "line"};
  platform::Canvas logo{*this, "logo"};
  platform::GroupBox box{*this, "box", "Group"};
  platform::PushButton inside{*this, "inside", "Inside"};
  platform::PushButton hidden{*this, "hidden", "Hidden"};
  platform::PushButton disabled{*this, "disabled", "Disabled"};
  platform::WindowTimer clock{*this, "clock", platform::Timer::ModeMultiple, 1000};
  platform::PushButton runButton{*this, "runButton", "Run"};
  platform::WindowShell sh{*this, "sh", platform::Shell::ModeInteractive, 0};
  int nameChanges = 0;

 private:
  void layout();
};

class DemoApp : public platform::Application {
 public:
  DemoApp();
  ~DemoApp() override;
  void Open() override;
  bool MenuAction(const std::string& item) override;
};

}  // namespace demo
