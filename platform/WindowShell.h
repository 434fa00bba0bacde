// WindowShell: a shell session that is a member of a window. It behaves
// exactly as Shell, shows up among the window's controls (kind "shell", with
// its mode, time-out and whether a process runs), and ends its process when
// its window closes.
#pragma once

#include "platform/Control.h"
#include "platform/Shell.h"

namespace platform {

class WindowShell : public Control, public Shell {
 public:
  WindowShell(Window& window, std::string name, int mode, int timeOutMs)
      : Control(window, std::move(name), "shell"), Shell(mode, timeOutMs) {}
  void windowClosing() override { Shell::Close(); }
  void describe(std::vector<Property>& out) const override {
    Control::describe(out);
    out.push_back({"mode", Shell::Mode()});
    out.push_back({"timeOut", Shell::TimeOut()});
    out.push_back({"running", Shell::IsRunning()});
  }
};

}  // namespace platform
