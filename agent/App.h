// The agent VRN Schedule's application object. It holds the settings (read
// from the file the main application writes) and the password from the
// keychain, starts the background window that polls the schedule, and quits
// when nothing is left for it to do.
#pragma once

#include "platform/Application.h"
#include "platform/Task.h"
#include "settings/Prefs.h"

#include <string>

namespace agent {

class App : public platform::Application, public settings::AgentSettings {
 public:
  /// Makes the menu bar, and hides the password in everything logged.
  App();
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  void Open() override;
  void EnableMenuItems(platform::MenuBar& menus) override;
  bool MenuAction(const std::string& item) override;

  /// Full read, dates included; false when the agent quits.
  bool readPrefs();
  /// Re-read of everything but the dates and NETmanRFC; false when the agent quits.
  bool readPrefsWithoutDates();
  void writePrefs();
  void writeLastOpt();

  bool alreadyKilledSchedulesOnFirstTimer = false;
  /// An answer of the version check is awaited.
  bool parseVersionOK = false;

  /// The process check: logs the running agents, ends none.
  void killScheduleProcesses();

 private:
  platform::Task processCheck_;
};

/// The running agent.
App& app();

/// True on Mac OS X 10.2 and later.
bool is102();
/// "10.0", "10.1", "10.2", "10.3+" (every later system), or "???".
std::string osVersion();

/// The completion sound, resource 168, loaded once.
const platform::Sound& Glass();

}  // namespace agent
