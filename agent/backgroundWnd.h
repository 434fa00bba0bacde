// backgroundWnd: the agent's invisible window. It applies the Internet
// tuning and starts the version check when it opens, then polls the schedule
// every 30 seconds and opens the run window when a run is due.
#pragma once

#include "platform/Window.h"
#include "platform/WindowShell.h"
#include "platform/WindowTimer.h"

#include <string>

namespace agent {

class backgroundWnd : public platform::SingleWindow<backgroundWnd> {
 public:
  backgroundWnd();
  void Open() override;

  /// Stops the poll and opens the run window with its countdown.
  void runOpt();
  void startVersionCheck();

  std::string versionRes;
  int checkIndex = 0;

  platform::WindowTimer Timer1{*this, "Timer1", platform::Timer::ModeMultiple, 30000};
  platform::WindowShell NETshell1{*this, "NETshell1", platform::Shell::ModeInteractive, 0};
  platform::WindowShell versionShell1{*this, "versionShell1", platform::Shell::ModeInteractive, 30};

 private:
  void Timer1_Action();
  void versionShell1_DataAvailable();
  void parseVersion(const std::string& output);
};

}  // namespace agent
