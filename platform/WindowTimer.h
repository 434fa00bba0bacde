// WindowTimer: a timer that is a member of a window. It behaves exactly as
// Timer, shows up among the window's controls (kind "timer", with its mode and
// period), and stops when its window closes.
#pragma once

#include "platform/Control.h"
#include "platform/Timer.h"

namespace platform {

class WindowTimer : public Control, public Timer {
 public:
  WindowTimer(Window& window, std::string name, int mode, int periodMs)
      : Control(window, std::move(name), "timer"), Timer(mode, periodMs) {}
  void windowClosing() override { Timer::Mode(ModeOff); }
  void describe(std::vector<Property>& out) const override {
    Control::describe(out);
    out.push_back({"mode", Timer::Mode()});
    out.push_back({"period", Timer::Period()});
  }
};

}  // namespace platform
