/*
 * Defines the agent's application object and its helpers. The constructor builds the menu bar and
 * masks keyChainPass in console output. Open checks the system, reads the settings and creates the
 * background window, which does the rest. Both settings readers quit the agent and return false
 * unless the reader says to keep running, so callers must return at once on false.
 */
#include "agent/App.h"

#include "agent/backgroundWnd.h"
#include "install/LoginItem.h"
#include "platform/Console.h"
#include "platform/Menu.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"
#include "shell/PrivilegedLine.h"

#include <cassert>

namespace agent {

App::App() {
  platform::MenuBar& bar = platform::MenuBar::instance();
  bar.clear();
  bar.addMenu("FileMenu", "File");
  bar.addMenu("EditMenu", "Edit");
  bar.addItem("FileMenu", platform::MenuItem("fileQuit", "Quit", "Command-Q", false)).role("quit");
  bar.addItem("EditMenu", platform::MenuItem("EditUndo", "Undo", "Command-Z"));
  bar.addSeparator("EditMenu");
  bar.addItem("EditMenu", platform::MenuItem("EditCut", "Cut", "Command-X")).role("cut");
  bar.addItem("EditMenu", platform::MenuItem("EditCopy", "Copy", "Command-C")).role("copy");
  bar.addItem("EditMenu", platform::MenuItem("EditPaste", "Paste", "Command-V")).role("paste");
  bar.addItem("EditMenu", platform::MenuItem("EditClear", "Clear")).role("clear");
  // The lambda reads keyChainPass at each call, so a password loaded after construction is masked
  // too.
  platform::setConsoleFilter([this](std::string_view text) { return maskPassword(text, keyChainPass); });
}

// The windows go first, while the filter is still set, so anything they log on closing is still
// masked.
App::~App() {
  platform::Windows::destroyAll();
  platform::setConsoleFilter(nullptr);
  platform::MenuBar::instance().clear();
}

App& app() {
  auto* application = dynamic_cast<App*>(platform::Application::instance());
  assert(application != nullptr && "the agent's App object exists while it runs");
  return *application;
}

bool is102() { return platform::systemVersion() >= 0x1020; }

std::string osVersion() {
  const int version = platform::systemVersion();
  if (version >= 0x1030) return "10.3+";
  if (version >= 0x1020) return "10.2";
  if (version >= 0x1010) return "10.1";
  if (version >= 0x1000) return "10.0";
  return "???";
}

const platform::Sound& Glass() {
  // A function-local static, built on the first call and shared by every later one.
  static const platform::Sound sound(168);
  return sound;
}

void App::killScheduleProcesses() {
  // The task is kept in processCheck_ so it lives as long as the App; a second call assigns a new
  // task over it.
  processCheck_ = install::killScheduleProcesses(false, /*fromAgent=*/true);
}

void App::Open() {
  platform::WriteToConsole("Hello from VRN Schedule");
  killScheduleProcesses();
  if (!is102()) {
    platform::WriteToConsole("Not 10.2+ - Quitting");
    Quit();
    return;
  }
  if (!readPrefs()) return;
  platform::WriteToConsole("Version = " + version);
  // NEToptOn counts as a feature here, unlike the background poll, which looks at the four
  // schedule flags alone.
  if (schSys == 0 && schMaint == 0 && schPerm == 0 && schCache == 0 && NEToptOn == 0) {
    platform::WriteToConsole("No features used - Quitting");
    Quit();
    return;
  }
  backgroundWnd::get();
  newSch = oldSch;
}

void App::EnableMenuItems(platform::MenuBar& menus) { menus.item("fileQuit")->Enabled(true); }

bool App::MenuAction(const std::string& item) {
  if (item != "fileQuit") return false;
  Quit();
  return true;
}

bool App::readPrefs() {
  if (settings::readAgentPrefs(*this) == settings::AgentNext::KeepRunning) return true;
  Quit();
  return false;
}

bool App::readPrefsWithoutDates() {
  if (settings::readAgentPrefsWithoutDates(*this) == settings::AgentNext::KeepRunning) return true;
  Quit();
  return false;
}

void App::writePrefs() { settings::writeAgentPrefs(*this); }

void App::writeLastOpt() { settings::writeLastOpt(); }

}  // namespace agent
