/*
 * The main application's object. It builds the menu bar and masks keychainPass in console output.
 * Open checks the system and reads the settings; on a first run or a changed version, it fills in
 * defaults the older settings lack, adds the login item when a schedule or network tuning is on,
 * and stamps the current version. Menu calls go to the main window when it exists. writePrefs
 * first pulls the interval, next date and geometry from that window, falling back to the stored
 * geometry without it.
 */
#include "app/App.h"

#include "app/Menus.h"
#include "app/mainWnd.h"
#include "install/LoginItem.h"
#include "platform/Console.h"
#include "platform/SystemInfo.h"
#include "settings/KeychainStore.h"
#include "settings/Maker.h"
#include "shell/PrivilegedLine.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <string_view>

namespace {

// Versions whose settings already hold the process-priority defaults.
constexpr std::array<std::string_view, 26> kVersionsWithPriorities = {
    "3.1",   "3.1.1", "3.1.2", "3.1.3", "3.1.4", "4.0",   "4.0.1", "4.0.2", "4.0.3",
    "4.0.4", "4.0.5", "4.0.6", "4.1",   "4.5",   "4.5.1", "4.5.2", "4.5.3", "4.5.4",
    "4.6",   "4.6.1", "4.6.2", "4.7",   "4.7.1", "4.7.2", "4.7.3", "4.7.4",
};

// A linear search of the fixed list by exact string, so "4.7.0" or "4.7.5" is not found.
bool hasPriorities(std::string_view version) {
  return std::find(kVersionsWithPriorities.begin(), kVersionsWithPriorities.end(), version) !=
         kVersionsWithPriorities.end();
}

// Versions whose settings already hold the Internet and version-check
// defaults: 3.0 and every version after it.
bool hasInternetDefaults(std::string_view version) { return version == "3.0" || hasPriorities(version); }

}  // namespace

App::App() {
  buildMenuBar();
  // Standing shells echo the lines written into them, password included, and
  // their output is copied to the console: the password never gets there.
  platform::setConsoleFilter([this](std::string_view text) { return maskPassword(text, keychainPass); });
}

App::~App() {
  platform::Windows::destroyAll();
  platform::setConsoleFilter(nullptr);
  platform::MenuBar::instance().clear();
}

// Without a main window, no item is enabled here.
void App::EnableMenuItems(platform::MenuBar& menus) {
  if (mainWnd* window = mainWnd::existing()) window->enableMenuItems(menus);
}

bool App::MenuAction(const std::string& item) {
  mainWnd* window = mainWnd::existing();
  // False when no main window exists or when it does not handle the item.
  return window != nullptr && window->menuAction(item);
}

void App::Open() {
  if (!isMacOSX102()) {
    platform::Beep();
    platform::MsgBox("Sorry, Varnolt requires Mac OS 10.2 or later.");
    Quit();
    return;
  }
  bundleName = kBundleName;
  writePrefOK = true;
  readPrefs();
  // readPrefs calls Quit on failure, so Open stops before changing anything else.
  if (quitting()) return;

  if (firstRun || version != settings::kVersionText) {
    // The login item is added while version still holds what was read: the
    // Resources path falls back to the path named by that version.
    if (migrateSettings()) addCurrentLoginItem();
    version = settings::kVersionText;
    // The process check task is stored so it outlives this call.
    agentProcessCheck_ = install::killScheduleProcesses(false, /*fromAgent=*/false);
  }
  showMainWindow();
}

bool App::migrateSettings() {
  showFileVaultWarning = true;
  if (optType == "auto") {
    useSchedule = 1;
    schSys = 1;
  }
  // NETmanRFC is turned on by every migration, whatever version was read.
  NETmanRFC = 1;
  // "3.0" is not in the priority list, so priorities are reset, but hasInternetDefaults("3.0") is
  // true, so the Internet settings are kept; a version before 3.0 gets both sets of defaults.
  if (!hasPriorities(version)) {
    priON = 0;
    priAuto = 1;
    priWindowServer = 4;
    priFinder = 4;
    priDock = 4;
    priMemoryManager = 4;
    priUIServer = 4;
  }
  if (!hasInternetDefaults(version)) {
    NEToptType = 0;
    NEToptSpeed = 112;
    autoVersion = 1;
  }
  // The result decides whether Open adds the login item.
  return useSchedule == 1 || NEToptOn == 1;
}

void App::addCurrentLoginItem() {
  install::addCurrentLoginItem(loginItemTool(), absoluteResourcesPathAsString());
}

// The main window is shown from here once it is built; its own opening
// sequence takes start-up on from there.
void App::showMainWindow() { mainWnd::get(); }

// Every file written carries the interval and the next run shown in the
// Schedule tab at that moment.
void App::updateScheduleFromMainWindow() {
  mainWnd* window = mainWnd::existing();
  if (window == nullptr) return;
  window->setNewSch();
  window->setNextDate();
}

settings::WindowGeometry App::mainWindowGeometry() const {
  const mainWnd* window = mainWnd::existing();
  // Without a window, the stored values come back in the same order: width, height, top, left.
  if (window == nullptr) return {mainX, mainY, mainT, mainL};
  return {static_cast<double>(window->Width()), static_cast<double>(window->Height()),
          static_cast<double>(window->Top()), static_cast<double>(window->Left())};
}

void App::readPrefs() {
  if (!settings::readMainPrefs(*this)) Quit();
}

void App::writePrefs() {
  // Runs first, so the fields written already hold the window's schedule.
  updateScheduleFromMainWindow();
  settings::writeMainPrefs(*this, mainWindowGeometry());
}

bool App::addKeychainPassword(const std::string& service, const std::string& password) {
  return settings::addKeychainPassword(service, password);
}

std::string App::getKeychainPassword(const std::string& service) {
  return settings::getKeychainPassword(service);
}

void App::deleteKeyChainItem(const std::string& service) { settings::deleteKeyChainItem(service); }

platform::FolderItem App::loginItemTool() const {
  // The tool sits in the bundle's Contents/Resources, under the application folder.
  return platform::applicationFolder()
      .Child(bundleName)
      .Child("Contents")
      .Child("Resources")
      .Child("autolaunchedit");
}

void App::removeCurrentLoginItem() {
  install::removeCurrentLoginItem(loginItemTool(), absoluteResourcesPathAsString());
}

void App::addRemoveLoginItem(bool add, const std::string& path) {
  install::addRemoveLoginItem(loginItemTool(), add, path);
}

void App::setupPrivlages() { install::setupPrivlages(keychainPass); }

void App::writeError(int kind) {
  // Only kind 1 shows a message; every other kind is ignored.
  if (kind != 1) return;
  mainWnd::get().prebindingOutput.Text("Sorry, an error has occurred.\rPlease refer to " +
                                       std::string(maker::kSupportPage) + " for assistance.");
}

std::string App::absoluteResourcesPathAsString() const {
  return resourcesPathIn(platform::applicationFolder(), bundleName, version);
}

std::string resourcesPathIn(const platform::FolderItem& applicationFolder, const std::string& bundleName,
                            const std::string& version) {
  const platform::FolderItem resources =
      applicationFolder.Child(bundleName).Child("Contents").Child("Resources");
  // With version "4.7" and no such directory, the fallback is the Resources path of the 4.7 bundle
  // under /Applications, with the space before the version escaped by a backslash.
  if (resources.Directory()) return resources.POSIXPath();
  return "/Applications/Varnolt\\ " + version + ".app/Contents/Resources";
}

std::string osVersion() {
  const int version = platform::systemVersion();
  // The highest threshold is checked first: 0x1045 gives "10.4" and 0x1035 gives "10.3".
  if (version >= 0x1040) return "10.4";
  if (version >= 0x1030) return "10.3";
  if (version >= 0x1020) return "10.2";
  if (version >= 0x1010) return "10.1";
  if (version >= 0x1000) return "10.0";
  return "???";
}

bool isMacOSX102() { return platform::systemVersion() >= 0x1020; }

App& app() {
  // dynamic_cast yields nullptr if the running application is not this App, which the assert
  // catches in builds with assertions on.
  auto* application = dynamic_cast<App*>(platform::Application::instance());
  assert(application != nullptr && "the App object exists while the program runs");
  return *application;
}
