// The agent's login item, the privilege set-up after authentication, and the
// check for running agent processes.
//
// The agent VRN Schedule lives in the application's Resources folder and is
// registered as a login item of the user with the tool `autolaunchedit`
// shipped beside it. Before the current agent is added, the registrations of
// every earlier agent are removed, so the user keeps exactly one. Each tool
// run is one command in a new synchronous shell; its output and status are
// not looked at.
#pragma once

#include "platform/Files.h"
#include "platform/Task.h"

#include <string>
#include <vector>

namespace install {

/// The file name of the current agent's bundle.
inline constexpr const char* kAgentBundle = "VRN Schedule 4.7.4.app";

/// Runs `<tool> add <path>` or `<tool> remove <path>`; path is passed as
/// given (already quoted).
void addRemoveLoginItem(const platform::FolderItem& tool, bool add, const std::string& path);

/// The quoted paths of the earlier agents whose registrations are removed
/// before the current agent is added, in order.
std::vector<std::string> earlierAgentPaths(const std::string& resourcesPath);

/// Makes the current agent (in resourcesPath) the user's only registered
/// agent: every earlier registration removed, the current one removed twice,
/// then added.
void addCurrentLoginItem(const platform::FolderItem& tool, const std::string& resourcesPath);
void removeCurrentLoginItem(const platform::FolderItem& tool, const std::string& resourcesPath);

/// The privilege set-up after a successful authentication: three chmod
/// commands run with administrator rights, in one synchronous shell.
void setupPrivlages(const std::string& password);

/// Lists agent processes and logs a console line for each
/// (tasks::processCheckLines); ends none. The task yields to the event loop
/// after every line.
platform::Task killScheduleProcesses(bool killAll, bool fromAgent);

}  // namespace install
