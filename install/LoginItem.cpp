#include "install/LoginItem.h"

#include "platform/Console.h"
#include "platform/Shell.h"
#include "shell/PrivilegedLine.h"

namespace install {

namespace {

constexpr const char* kSupportFolder = "/Library/Application Support/Halcyne/VRN/";

std::string quoted(const std::string& path) { return "'" + path + "'"; }

/// Fields of the text split at each line end (CR LF, CR or LF); the text
/// after the last line end is the last field, even when empty.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

void addRemoveLoginItem(const platform::FolderItem& tool, bool add, const std::string& path) {
  platform::Shell shell(platform::Shell::ModeSynchronous);
  shell.Execute(tool.ShellPath() + (add ? " add " : " remove ") + path);
  shell.Close();
}

std::vector<std::string> earlierAgentPaths(const std::string& resourcesPath) {
  std::vector<std::string> paths;
  for (const char* version : {"3.0", "3.1", "3.1.1", "3.1.2", "3.1.3", "3.1.4", "4.0", "4.0.1", "4.0.2", "4.0.3",
                              "4.0.4", "4.0.5", "4.0.6"}) {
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
  for (const char* command :
       {"chmod 774 /Library/Application\\ Support", "chmod 700 ~/Library/Preferences", "chmod 774 /Library/Preferences"}) {
    shell.Execute(privilegedLine(password, command));
  }
  shell.Close();
}

platform::Task killScheduleProcesses(bool /*killAll*/, bool fromAgent) {
  // Only the listing form exists: no caller asks for processes to be ended.
  std::string listing;
  {
    platform::Shell shell(platform::Shell::ModeSynchronous);
    shell.Execute("ps -ax | grep VRN");
    listing = shell.ReadAll();
  }
  const std::vector<std::string> lines = splitLines(listing);
  const int count = static_cast<int>(lines.size());
  for (int k = 1; k <= count - 4; ++k) {
    const std::string number = lines[static_cast<std::size_t>(k - 1)].substr(0, 5);
    platform::WriteToConsole("Schedule found at " + number + (fromAgent ? " - killing..." : ""));
    co_await platform::yieldToLoop();
  }
}

}  // namespace install
