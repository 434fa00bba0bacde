// autolaunchedit add PATH | autolaunchedit remove PATH
//
// Adds an application to the current user's login items, or removes every
// login item with that path, in ~/Library/Preferences/loginwindow.plist.
// The home folder is $HOME, else the one in the password database.
//
// Exit status: 0 when the login items are as asked (also when there was
// nothing to add or remove), 1 when the file cannot be read, edited or
// written (it is then left exactly as it was), 2 for wrong arguments.
//
// A missing file is created (mode 0600, as the system keeps preference
// files), and so are ~/Library and ~/Library/Preferences inside an existing
// home folder (mode 0700); a missing home folder is an error. Removing from
// a missing file creates nothing.
#include "platform/Files.h"
#include "tools/LoginItems.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage = "usage: autolaunchedit add|remove PATH\n";
// Far more than any set of login items takes; a larger file is not one to
// load whole.
constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

int usageError(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "autolaunchedit: %s\n", problem.c_str());
  std::fputs(kUsage, stderr);
  return 2;
}

int failure(const std::string& file, const std::string& problem) {
  std::fprintf(stderr, "autolaunchedit: %s: %s\n", file.c_str(), problem.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usageError({});
  const std::string_view verb = argv[1];
  if (verb != "add" && verb != "remove") return usageError("unknown command \"" + std::string(verb) + "\"");
  const loginitems::Change change = verb == "add" ? loginitems::Change::Add : loginitems::Change::Remove;
  const std::string_view path = argv[2];
  if (std::string problem = loginitems::pathProblem(path); !problem.empty()) return usageError(problem);

  const platform::FolderItem home = platform::homeFolder();
  if (!home.Directory()) return failure(home.POSIXPath(), "the home folder does not exist");
  const platform::FolderItem preferences = home.Child("Library").Child("Preferences");
  const platform::FolderItem file = preferences.Child("loginwindow.plist");

  std::optional<std::string> existing;
  if (file.Exists()) {
    if (file.Directory()) return failure(file.POSIXPath(), "it is a folder");
    existing = platform::readFile(file.POSIXPath(), kMaxFileBytes);
    if (!existing) return failure(file.POSIXPath(), "it cannot be read, or is larger than 16 MB");
  }

  const loginitems::EditResult result = loginitems::editLoginItems(existing, change, path);
  switch (result.status) {
    case loginitems::EditResult::Status::Unchanged:
      return 0;
    case loginitems::EditResult::Status::NotEditable:
      return failure(file.POSIXPath(), result.reason + "; left unchanged");
    case loginitems::EditResult::Status::Changed:
      break;
  }

  if (!preferences.Directory() && !platform::createFolders(preferences.POSIXPath(), 0700))
    return failure(preferences.POSIXPath(), "the folder cannot be created");
  if (!platform::writeFileAtomically(file.POSIXPath(), result.text, 0600))
    return failure(file.POSIXPath(), "it cannot be written; left unchanged");
  return 0;
}
