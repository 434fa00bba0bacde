// App: Varnolt's application object. It holds every setting as a property
// (MainSettings) and the state start-up keeps beside them, and its Open
// event runs the start-up: the system version test, the settings, the
// migration of settings written by earlier versions, and the main window.
#pragma once

#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Task.h"
#include "settings/Prefs.h"

#include <string>

/// The file name of the application bundle of this version.
inline constexpr char kBundleName[] = "Varnolt 4.7.4.app";

class App : public platform::Application, public settings::MainSettings {
 public:
  /// Makes the menu bar, and hides the administrator password in everything
  /// logged to the console.
  App();
  /// Closes the windows and takes back what the constructor set up.
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  void Open() override;
  void EnableMenuItems(platform::MenuBar& menus) override;
  bool MenuAction(const std::string& item) override;

  /// Reads the settings file once, before any window opens; a file that
  /// cannot be opened ends the program after its message.
  void readPrefs();
  /// Writes the settings file (the Quit command, when writePrefOK is true).
  void writePrefs();

  bool addKeychainPassword(const std::string& service, const std::string& password);
  std::string getKeychainPassword(const std::string& service);
  void deleteKeyChainItem(const std::string& service);

  /// Makes the agent inside this bundle the user's only registered agent
  /// (every earlier agent's login item removed first), through the login-item
  /// tool in the bundle's Resources folder.
  void addCurrentLoginItem();
  /// Removes the current agent's login item.
  void removeCurrentLoginItem();
  /// Runs the login-item tool with "add" or "remove" and the (quoted) path.
  void addRemoveLoginItem(bool add, const std::string& path);
  /// The privilege set-up after a successful authentication.
  void setupPrivlages();
  /// Reports a failed task in its output area; kind 1: the prebinding update.
  void writeError(int kind);

  /// The POSIX path of the bundle's Resources folder, or the fixed,
  /// shell-escaped path under /Applications when the bundle is not found.
  [[nodiscard]] std::string absoluteResourcesPathAsString() const;
  /// The login-item tool in the bundle's Resources folder.
  [[nodiscard]] platform::FolderItem loginItemTool() const;

  /// Brings settings written by an earlier version, or none, forward: the
  /// FileVault warning, the schedule of an "auto" user, and the defaults each
  /// earlier version lacked. True when a feature that needs the agent is on,
  /// so that the agent must be registered as a login item. The version is
  /// left as read: start-up sets it once the agent is registered.
  bool migrateSettings();

  std::string bundleName;
  bool writePrefOK = false;
  bool showFileVaultWarning = false;

 private:
  void showMainWindow();
  void updateScheduleFromMainWindow();
  [[nodiscard]] settings::WindowGeometry mainWindowGeometry() const;

  // The agent process check started by the migration; it yields to the loop
  // between the processes it logs.
  platform::Task agentProcessCheck_;
};

/// The running application object.
App& app();

/// The major system version: "10.0" to "10.4", or "???" below 10.0; every
/// later system reads "10.4".
std::string osVersion();
/// True on Mac OS X 10.2 and later.
bool isMacOSX102();

/// The Resources folder of the bundle bundleName inside applicationFolder
/// when it exists, else "/Applications/Varnolt\ " + version +
/// ".app/Contents/Resources" (already escaped for the shell).
std::string resourcesPathIn(const platform::FolderItem& applicationFolder, const std::string& bundleName,
                            const std::string& version);
