// mainWnd: the agent's run window. It counts down 30 seconds (with buttons
// to start at once or to put the run off), then runs the scheduled tasks one
// after another — permissions, prebindings, maintenance scripts, caches —
// each with administrator rights, and at the end records the run, computes
// the next one, writes the settings and restarts the computer if asked.
#pragma once

#include "platform/Controls.h"
#include "platform/Task.h"
#include "platform/Window.h"
#include "platform/WindowShell.h"
#include "platform/WindowTimer.h"

#include <list>
#include <string>

namespace agent {

class mainWnd : public platform::SingleWindow<mainWnd> {
 public:
  mainWnd();
  void Open() override;
  void CloseEvent() override;

  void startChain();
  void setupWindowForWork();
  void everythingDone();
  void setLastOpt();
  void setNextDate();

  // The tasks.
  void permTrigger();
  void optimize();
  void maintenanceTrigger();
  void maintStart();
  void maintExecScript(const std::string& script);
  void cacheTrigger();

  /// Seconds of countdown still to show.
  int timeLeft = 29;

  platform::StaticText StaticText1{*this, "StaticText1", "Varnolt"};
  platform::StaticText StaticText2{*this, "StaticText2", "... will run in 30 seconds ..."};
  platform::StaticText StaticText3{*this, "StaticText3", "Optimizing..."};
  platform::ProgressBar ProgressBar1{*this, "ProgressBar1"};
  platform::StaticText status{*this, "status"};
  platform::PushButton nextWeek{*this, "nextWeek", "Next Week"};
  platform::PushButton tomorrow{*this, "tomorrow", "Tomorrow"};
  platform::PushButton continue_{*this, "continue", "Continue"};

  platform::WindowTimer Timer1{*this, "Timer1", platform::Timer::ModeMultiple, 1000};
  platform::WindowTimer cacheTimer1{*this, "cacheTimer1", platform::Timer::ModeOff, 5000};
  platform::WindowShell permShell1{*this, "permShell1", platform::Shell::ModeInteractive, 0};
  platform::WindowShell termShell1{*this, "termShell1", platform::Shell::ModeSynchronous, 0};
  platform::WindowShell maintShell1{*this, "maintShell1", platform::Shell::ModeSynchronous, 0};
  platform::WindowShell maintShell2{*this, "maintShell2", platform::Shell::ModeSynchronous, 0};
  platform::WindowShell maintShell3{*this, "maintShell3", platform::Shell::ModeSynchronous, 0};
  platform::WindowShell cache_s_11{*this, "cache_s_11", platform::Shell::ModeSynchronous, 0};
  platform::WindowShell cache_s_21{*this, "cache_s_21", platform::Shell::ModeSynchronous, 0};
  platform::WindowShell cache_s_31{*this, "cache_s_31", platform::Shell::ModeSynchronous, 0};
  platform::WindowShell cache_s_l1{*this, "cache_s_l1", platform::Shell::ModeSynchronous, 0};

 private:
  void Timer1_Action();
  void continue_Action();
  void postpone(int days);
  void afterPermissions();
  void afterPrebinding();
  void scanMaintenanceOutput(int session, std::string chunk);
  platform::Task maintScan(int session, std::string chunk);
  platform::Task cache_rAllUsersThread();
  void showWork(const std::string& task);

  // The line scans of the maintenance output and the cache worker; they die
  // with the window.
  std::list<platform::Task> scans_;
  platform::Task cacheWorker_;
};

/// The agent's filter of maintenance output lines, whose result is only
/// tested for the scripts' end markers: prompts and cd lines become empty,
/// the echo of a script's start names the script, line ends are removed.
std::string maintFormatter(const std::string& line);

}  // namespace agent
