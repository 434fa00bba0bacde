/*
 * The agent's off-screen window. On opening, it feeds the network tuning commands to one
 * interactive shell and starts the version probe in another, each command carrying the keychain
 * password where needed. Its timer then re-reads the settings every third tick, quits when no
 * schedule flag is set, and hands a due run to the run window. Probe output is gathered until
 * ":::" appears and is parsed once per check.
 */
#include "agent/backgroundWnd.h"

#include "agent/App.h"
#include "agent/mainWnd.h"
#include "agent/versionAlertWnd.h"
#include "platform/Application.h"
#include "platform/Console.h"
#include "platform/Date.h"
#include "platform/Files.h"
#include "schedule/Schedule.h"
#include "settings/Maker.h"
#include "shell/PrivilegedLine.h"
#include "shell/SessionOutput.h"
#include "tasks/TaskTexts.h"
#include "tuning/Tuning.h"

namespace agent {

backgroundWnd::backgroundWnd()
    : SingleWindow("backgroundWnd", platform::WindowKind::OffScreen, "background...", 64, 64) {
  setSizeLimits(64, 64, 32000, 32000);
  Timer1.Action = [this] { Timer1_Action(); };
  versionShell1.DataAvailable = [this] { versionShell1_DataAvailable(); };
}

void backgroundWnd::Open() {
  // Negative coordinates keep the window off screen.
  setBounds(-320, -320, Width(), Height());
  App& application = app();
  if (application.NEToptOn == 1) {
    NETshell1.Mode(platform::Shell::ModeInteractive);
    NETshell1.Execute("tcsh");
    for (const std::string& command : tuning::sysctlCommands(
             application.NETmanDown, application.NETmanUp, application.NETmanDelay, application.NETmanRFC)) {
      NETshell1.WriteLine(privilegedLine(application.keyChainPass, command));
    }
  }
  if (application.autoVersion == 1) {
    versionShell1.Mode(platform::Shell::ModeInteractive);
    versionShell1.Execute("tcsh");
    // The tool lies beside the agent, in the application's Resources folder.
    const platform::FolderItem folder = platform::applicationFolder();
    // When the application folder is not a directory, the path is built from the stored version,
    // with shell escaping applied.
    const std::string path = folder.Directory()
                                 ? folder.ShellPath()
                                 : platform::shellEscape("/Applications/Varnolt " + application.version +
                                                         ".app/Contents/Resources/");
    versionShell1.WriteLine("cd " + path);
    startVersionCheck();
  }
}

void backgroundWnd::Timer1_Action() {
  App& application = app();
  const platform::Date now;
  // Only the first tick repeats the process check made in Open; the flag keeps later ticks from
  // doing it again.
  if (!application.alreadyKilledSchedulesOnFirstTimer) {
    application.killScheduleProcesses();
    application.alreadyKilledSchedulesOnFirstTimer = true;
  }
  // checkIndex runs 0, 1, 2: ticks at 0 and 1 just count up, and the tick at 2 re-reads the
  // settings and resets. With the 30000 ms timer, the file is read every 90 seconds.
  if (checkIndex == 2) {
    if (!application.readPrefs()) return;
    checkIndex = 0;
  } else {
    ++checkIndex;
  }
  // NEToptOn is not counted here, so an agent kept alive only by network tuning quits at the first
  // tick.
  if (application.schSys != 1 && application.schMaint != 1 && application.schCache != 1 &&
      application.schPerm != 1) {
    platform::WriteToConsole("Quitting - nothing set to run");
    application.Quit();
    return;
  }
  if (schedule::isDue(now, application.nextDate)) {
    platform::WriteToConsole("Running VRN Schedule...");
    runOpt();
  }
}

void backgroundWnd::runOpt() {
  // Stopping the poll keeps a second run window from opening; the run window restarts this timer
  // when it is closed or put off.
  Timer1.Mode(platform::Timer::ModeOff);
  mainWnd& run = mainWnd::get();
  run.StaticText2.Text("... will run in 30 seconds ...");
  run.Show();
}

void backgroundWnd::startVersionCheck() {
  // Opens the gate that parseVersion closes after one answer.
  app().parseVersionOK = true;
  versionRes.clear();
  versionShell1.WriteLine("./updprobe vrn " + std::string(maker::kVersionList));
}

void backgroundWnd::versionShell1_DataAvailable() {
  versionRes += takeChunk(versionShell1, true);
  // Output arrives in pieces and ":::" marks a complete answer; versionRes is cleared only when
  // the next check starts.
  if (versionRes.find(":::") != std::string::npos) parseVersion(versionRes);
}

void backgroundWnd::parseVersion(const std::string& output) {
  App& application = app();
  if (!application.parseVersionOK) return;
  const tasks::VersionAnswer answer = tasks::readVersionAnswer(output);
  // An invalid answer, or the same version, shows nothing but still closes the gate.
  if (answer.valid && answer.version != application.version) {
    platform::Beep();
    versionAlertWnd& alert = versionAlertWnd::get();
    alert.setMsg(answer.version, answer.address);
    alert.Show();
  }
  application.parseVersionOK = false;
}

}  // namespace agent
