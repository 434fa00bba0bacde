/*
 * Registers and unregisters the agent as a login item by running the tool once per path, each time
 * in a new synchronous shell. It also runs the privilege set-up commands and logs the listing of
 * agent processes one line at a time.
 */
#include "install/LoginItem.h"

#include "platform/Console.h"
#include "platform/Shell.h"
#include "shell/PrivilegedLine.h"
#include "tasks/TaskTexts.h"

namespace install {

namespace {

// The folder of the first two groups of earlier agents; later agents are looked for in the
// resources folder.
constexpr const char* kSupportFolder = "/Library/Application Support/Halcyne/VRN/";

// Single quotes keep a path with spaces together as one shell word.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

void addRemoveLoginItem(const platform::FolderItem& tool, bool add, const std::string& path) {
  platform::Shell shell(platform::Shell::ModeSynchronous);
  // The path goes in as given, so callers must quote it first.
  shell.Execute(tool.ShellPath() + (add ? " add " : " remove ") + path);
  shell.Close();
}

std::vector<std::string> earlierAgentPaths(const std::string& resourcesPath) {
  std::vector<std::string> paths;
  // Three groups give 26 paths in total: 13 without ".app", then 9 with ".app" in the support
  // folder, then 4 in the resources folder. For example: '/Library/Application
  // Support/Halcyne/VRN/VRN Schedule 3.0'.
  for (const char* version : {"3.0", "3.1", "3.1.1", "3.1.2", "3.1.3", "3.1.4", "4.0", "4.0.1", "4.0.2",
                              "4.0.3", "4.0.4", "4.0.5", "4.0.6"}) {
    paths.push_back(quoted(std::string(kSupportFolder) + "VRN Schedule " + version));
  }
  for (const char* version : {"4.1", "4.5", "4.5.1", "4.5.2", "4.5.3", "4.5.4", "4.6", "4.6.1", "4.6.2"}) {
    paths.push_back(quoted(std::string(kSupportFolder) + "VRN Schedule " + version + ".app"));
  }
  for (const char* version : {"4.7", "4.7.1", "4.7.2", "4.7.3"}) {
    paths.push_back(quoted(resourcesPath + "/VRN Schedule " + version + ".app"));
  }
  return paths;
}

void addCurrentLoginItem(const platform::FolderItem& tool, const std::string& resourcesPath) {
  // Each earlier path is a separate tool run, so 26 shells start before the current agent is
  // touched.
  for (const std::string& path : earlierAgentPaths(resourcesPath)) addRemoveLoginItem(tool, false, path);
  const std::string current = quoted(resourcesPath + "/" + kAgentBundle);
  addRemoveLoginItem(tool, false, current);
  addRemoveLoginItem(tool, false, current);
  addRemoveLoginItem(tool, true, current);
}

void removeCurrentLoginItem(const platform::FolderItem& tool, const std::string& resourcesPath) {
  addRemoveLoginItem(tool, false, quoted(resourcesPath + "/" + kAgentBundle));
}

void setupPrivlages(const std::string& password) {
  platform::Shell shell(platform::Shell::ModeSynchronous);
  // The commands run in this order in one shell. Each is wrapped by privilegedLine with the
  // password.
  for (const char* command : {"chmod 774 /Library/Application\\ Support", "chmod 700 ~/Library/Preferences",
                              "chmod 774 /Library/Preferences"}) {
    shell.Execute(privilegedLine(password, command));
  }
  shell.Close();
}

platform::Task killScheduleProcesses(bool /*killAll*/, bool fromAgent) {
  // Only the listing form exists: no caller asks for processes to be ended.
  std::string listing;
  {
    platform::Shell shell(platform::Shell::ModeSynchronous);
    // The inner scope ends the shell after the whole listing is read and before any line is
    // logged.
    shell.Execute("ps -ax | grep VRN");
    listing = shell.ReadAll();
  }
  for (const std::string& line : tasks::processCheckLines(listing, fromAgent)) {
    platform::WriteToConsole(line);
    // Yielding after each console line lets the loop handle other events between lines.
    co_await platform::yieldToLoop();
  }
}

}  // namespace install
