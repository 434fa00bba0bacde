/*
 * The agent's run window. A one-second timer counts down, then startChain starts the first enabled
 * task. Each step's handler starts the next enabled one, in the fixed order permissions,
 * prebindings, maintenance scripts, caches, and everythingDone ends the run. Maintenance output is
 * split into lines by coroutines kept in scans_, which look for each script's end marker to start
 * the next script. Postponing and finishing both change nextDate before re-reading the settings
 * without dates, so the new date is the one written.
 */
#include "agent/mainWnd.h"

#include "agent/App.h"
#include "agent/backgroundWnd.h"
#include "platform/Application.h"
#include "platform/Console.h"
#include "platform/Date.h"
#include "platform/Files.h"
#include "schedule/Schedule.h"
#include "shell/PrivilegedLine.h"
#include "shell/SessionOutput.h"
#include "tasks/TaskTexts.h"

namespace agent {

mainWnd::mainWnd() : SingleWindow("mainWnd", platform::WindowKind::Document, "", 385, 118) {
  setSizeLimits(385, 118, 385, 118);
  StaticText1.setBounds(10, 8, 365, 20);
  StaticText1.Bold(true);
  StaticText1.TextSize(13);
  StaticText1.TextAlign(platform::StaticText::AlignCenter);
  StaticText2.setBounds(20, 39, 345, 16);
  StaticText2.TextSize(12);
  StaticText2.TextAlign(platform::StaticText::AlignCenter);
  StaticText3.setBounds(20, 32, 345, 20);
  StaticText3.TextSize(12);
  StaticText3.TextAlign(platform::StaticText::AlignCenter);
  StaticText3.Visible(false);
  ProgressBar1.setBounds(69, 54, 247, 12);
  ProgressBar1.Visible(false);
  status.setBounds(20, 67, 345, 12);
  status.TextSize(9);
  status.TextAlign(platform::StaticText::AlignCenter);
  nextWeek.setBounds(20, 84, 90, 20);
  tomorrow.setBounds(122, 84, 90, 20);
  continue_.setBounds(281, 84, 84, 20);
  continue_.Default(true);

  Timer1.Action = [this] { Timer1_Action(); };
  cacheTimer1.Action = [this] { everythingDone(); };
  continue_.Action = [this] { continue_Action(); };
  tomorrow.Action = [this] { postpone(1); };
  nextWeek.Action = [this] { postpone(7); };
  // The chunk's text is discarded; only Completed moves the chain on.
  permShell1.DataAvailable = [this] { takeChunk(permShell1, true); };
  permShell1.Completed = [this] { afterPermissions(); };
  termShell1.DataAvailable = [this] { takeChunk(termShell1, true); };
  termShell1.Completed = [this] { afterPrebinding(); };
  // The session number tells maintScan which script's marker to look for and what comes after it.
  maintShell1.DataAvailable = [this] { scanMaintenanceOutput(1, takeChunk(maintShell1, true)); };
  maintShell2.DataAvailable = [this] { scanMaintenanceOutput(2, takeChunk(maintShell2, true)); };
  maintShell3.DataAvailable = [this] { scanMaintenanceOutput(3, takeChunk(maintShell3, true)); };
}

void mainWnd::Open() {
  platform::Beep();
  // Starting at 29 makes the count end at 0 after 30 one-second ticks, matching the 30 seconds
  // first shown.
  timeLeft = 29;
  status.Text("");
  for (platform::WindowShell* shell : {&cache_s_11, &cache_s_21, &cache_s_31, &cache_s_l1}) {
    shell->Mode(platform::Shell::ModeInteractive);
  }
  for (platform::WindowShell* shell : {&cache_s_11, &cache_s_21, &cache_s_31, &cache_s_l1})
    shell->Execute("tcsh");
  for (platform::WindowShell* shell : {&maintShell1, &maintShell2, &maintShell3}) {
    shell->Mode(platform::Shell::ModeInteractive);
    shell->Execute("tcsh");
  }
}

void mainWnd::CloseEvent() { app().writeLastOpt(); }

// ---- countdown and postponement

void mainWnd::Timer1_Action() {
  // Each tick shows the count and then decrements: ticks 1 to 29 show 29 down to 1, and the 30th
  // finds 0, shows it and starts the chain.
  if (timeLeft != 0) {
    StaticText2.Text("... will run in " + std::to_string(timeLeft) + " seconds ...");
    --timeLeft;
    return;
  }
  StaticText2.Text("... will run in  0 seconds ...");
  startChain();
}

void mainWnd::continue_Action() {
  // The caption reads "Continue" during the countdown and "Close" after everythingDone, so one
  // button both starts the run and ends it.
  if (continue_.Caption() == "Continue") {
    startChain();
    return;
  }
  // Restarting the poll hands scheduling back to the background window.
  backgroundWnd::get().Timer1.Mode(platform::Timer::ModeMultiple);
  Close();
}

void mainWnd::postpone(int days) {
  App& application = app();
  application.nextDate.Day(application.nextDate.Day() + days);
  // The date is changed first because the re-read leaves dates alone, so the write stores the
  // postponed date. If the re-read quits the agent, nothing is written.
  if (!application.readPrefsWithoutDates()) return;
  application.writePrefs();
  backgroundWnd::get().Timer1.Mode(platform::Timer::ModeMultiple);
  Close();
}

// ---- the chain

void mainWnd::startChain() {
  Timer1.Mode(platform::Timer::ModeOff);
  timeLeft = 29;
  for (platform::PushButton* button : {&continue_, &nextWeek, &tomorrow}) button->Visible(false);
  ProgressBar1.Visible(true);
  StaticText2.Visible(false);
  setupWindowForWork();
  App& application = app();
  // Only the first enabled task starts here; the after-handlers pick the rest in the same order:
  // perm, sys, maint, cache.
  if (application.schPerm == 1) {
    permTrigger();
  } else if (application.schSys == 1) {
    optimize();
  } else if (application.schMaint == 1) {
    maintenanceTrigger();
  } else if (application.schCache == 1) {
    cacheTrigger();
  } else if (application.NEToptOn == 0) {
    platform::WriteToConsole("Nothing set to run - quitting (startChain)");
    application.Quit();
  }
}

void mainWnd::setupWindowForWork() {
  Timer1.Mode(platform::Timer::ModeOff);
  timeLeft = 29;
  StaticText2.Visible(false);
  for (platform::PushButton* button : {&continue_, &nextWeek, &tomorrow}) button->Visible(false);
  ProgressBar1.Visible(true);
  StaticText3.Visible(true);
}

void mainWnd::showWork(const std::string& task) {
  StaticText3.Text(task);
  StaticText3.Visible(true);
  ProgressBar1.Maximum(0);
  ProgressBar1.Visible(true);
}

void mainWnd::permTrigger() {
  platform::WriteToConsole("***********************PERMISSIONS*************************");
  showWork("Repairing file permissions...");
  permShell1.Mode(platform::Shell::ModeInteractive);
  permShell1.Execute("tcsh");
  // Completion of this shell calls afterPermissions.
  permShell1.Execute(privilegedLine(app().keyChainPass, "diskUtil repairPermissions /"));
}

void mainWnd::afterPermissions() {
  App& application = app();
  if (application.schSys == 1) {
    optimize();
  } else if (application.schMaint == 1) {
    maintenanceTrigger();
  } else if (application.schCache == 1) {
    cacheTrigger();
  } else {
    everythingDone();
  }
}

void mainWnd::optimize() {
  showWork("Updating prebindings...");
  platform::WriteToConsole("***********************PREBINDINGS*************************");
  termShell1.Mode(platform::Shell::ModeInteractive);
  termShell1.Execute("tcsh");
  // On 10.2 and later, -force is added.
  const char* command =
      is102() ? "update_prebinding -verbose -root / -force" : "update_prebinding -verbose -root /";
  termShell1.Execute(privilegedLine(app().keyChainPass, command));
}

void mainWnd::afterPrebinding() {
  App& application = app();
  if (application.schMaint == 1) {
    maintenanceTrigger();
  } else if (application.schCache == 1) {
    cacheTrigger();
  } else {
    everythingDone();
  }
}

void mainWnd::maintenanceTrigger() {
  StaticText2.Visible(false);
  showWork("Running maintenance scripts...");
  maintStart();
}

void mainWnd::maintStart() {
  platform::WriteToConsole("***********************DAILY*************************");
  showWork("Running maintenance scripts...");
  maintExecScript("daily");
}

void mainWnd::maintExecScript(const std::string& script) {
  // An unknown script name maps to no shell and runs nothing.
  platform::WindowShell* session = script == "daily"     ? &maintShell1
                                   : script == "weekly"  ? &maintShell2
                                   : script == "monthly" ? &maintShell3
                                                         : nullptr;
  if (session == nullptr) return;
  // The scripts lie beside the agent, in the application's Resources folder.
  const std::string path = platform::applicationFolder().Child(script).ShellPath();
  session->Execute(privilegedLine(app().keyChainPass, path));
}

std::string maintFormatter(const std::string& line) {
  const auto has = [&line](const char* part) { return line.find(part) != std::string::npos; };
  // A line with [, ] and % (a prompt), or a cd line, becomes empty, so it can never match a
  // marker.
  if ((has("[") && has("]") && has("%")) || has("% cd") || has("cd /etc")) return {};
  // A line holding "echo " and "./weekly" becomes "Beginning weekly script..."; one holding "echo
  // " and no script name falls through to the line-end removal.
  if (has("echo ")) {
    if (has("./daily")) return "Beginning daily script...";
    if (has("./weekly")) return "Beginning weekly script...";
    if (has("./monthly")) return "Beginning monthly script...";
  }
  std::string out;
  // CR and LF are removed wherever they occur, not only at the end.
  for (const char c : line) {
    if (c != '\n' && c != '\r') out += c;
  }
  return out;
}

void mainWnd::scanMaintenanceOutput(int session, std::string chunk) {
  // Finished scans are dropped before the new one is added, so the list keeps only scans still
  // running.
  scans_.remove_if([](const platform::Task& scan) { return scan.done(); });
  // Keeping the task in scans_ keeps it alive between its steps.
  scans_.push_back(maintScan(session, std::move(chunk)));
}

// The chunk is taken by value, so the coroutine frame holds its own copy while it yields.
platform::Task mainWnd::maintScan(int session, std::string chunk) {
  // The daily session drops the text after the chunk's last CR; the others
  // take it as a line of its own. The loop yields after every line.
  for (const std::string& line : splitLines(chunk, session != 1)) {
    // The daily marker starts weekly, weekly starts monthly, and monthly goes on to the cache or
    // to the end.
    if (tasks::hasMaintenanceMarker(session, maintFormatter(line))) {
      if (session == 1) {
        maintExecScript("weekly");
        platform::WriteToConsole("***********************WEEKLY*************************");
      } else if (session == 2) {
        maintExecScript("monthly");
        platform::WriteToConsole("***********************MONTHLY*************************");
      } else if (app().schCache == 1) {
        status.Text("");
        cacheTrigger();
      } else {
        everythingDone();
      }
    }
    co_await platform::yieldToLoop();
  }
}

void mainWnd::cacheTrigger() {
  platform::WriteToConsole("***********************CACHE*************************");
  StaticText2.Visible(false);
  showWork("Cleaning cache...");
  // Assigning replaces any earlier worker task held by the window.
  cacheWorker_ = cache_rAllUsersThread();
  // cacheTimer1 fires once and calls everythingDone; it does not wait on the worker.
  cacheTimer1.Mode(platform::Timer::ModeSingle);
}

platform::Task mainWnd::cache_rAllUsersThread() {
  // The password is copied at the start, so every line of this run uses the same one.
  const std::string password = app().keyChainPass;
  // One line per user folder into the running shell, so the removals run one
  // after another without waiting for each other or for the run's end.
  const platform::FolderItem users = platform::volumeItem("/Users");
  // Entries are numbered from 1 to Count inclusive.
  for (int index = 1; index <= users.Count(); ++index) {
    const platform::FolderItem entry = users.Item(index);
    // Skipped entries still take a yield.
    if (!tasks::isSkippedUserEntry(entry.Name())) {
      cache_s_21.WriteLine(privilegedLine(
          password, "rm -r " + platform::shellEscape(entry.POSIXPath() + "/") + "Library/Caches"));
    }
    co_await platform::yieldToLoop();
  }
  // Runs after every user folder has been queued, in its own shell.
  cache_s_l1.WriteLine(privilegedLine(password, "rm -r /Library/Caches"));
}

// ---- the end of a run

void mainWnd::setLastOpt() { app().lastOpt = platform::Date(); }

void mainWnd::setNextDate() {
  App& application = app();
  // Computed from the planned date and the stored interval oldSch.
  application.nextDate = schedule::nextRunAfterRun(application.nextDate, application.oldSch);
}

void mainWnd::everythingDone() {
  App& application = app();
  setLastOpt();
  status.Text("");
  timeLeft = 29;
  StaticText2.Text("Schedule Complete!");
  status.Text("You should now restart your computer.");
  continue_.Caption("Close");
  continue_.Visible(true);
  StaticText2.Visible(true);
  StaticText3.Visible(false);
  ProgressBar1.Visible(false);
  // Postponing is no longer offered once the run is done.
  for (platform::PushButton* button : {&tomorrow, &nextWeek}) {
    button->Enabled(false);
    button->Visible(false);
  }
  // nextDate is set before the re-read, which leaves dates alone, so writePrefs stores the new
  // date; hasBeenOptBool is set after the re-read for the same reason.
  setNextDate();
  // A failed re-read quits the agent and skips the write, the sound and the restart.
  if (!application.readPrefsWithoutDates()) return;
  application.hasBeenOptBool = 1;
  application.writePrefs();
  Glass().Play();
  // The restart waits Delay(25) first, then runs /sbin/reboot through a synchronous shell with the
  // password.
  if (application.schRestart == 1) {
    platform::Delay(25);
    platform::Shell shell(platform::Shell::ModeSynchronous);
    shell.Execute(privilegedLine(application.keyChainPass, "/sbin/reboot"));
  }
}

}  // namespace agent
