#include "fuzz/SettingsReaderHarness.h"

#include "platform/Files.h"
#include "platform/Keychain.h"
#include "settings/KeychainStore.h"
#include "settings/Prefs.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fuzzing {

namespace {

void fail(const char* why) {
  std::fprintf(stderr, "settings reader harness: %s\n", why);
  std::abort();
}

}  // namespace

SettingsReaderHarness::SettingsReaderHarness(const std::string& volume) {
  platform::setVolumeRoot(volume);
  if (!platform::createFolders(platform::preferencesFolder().POSIXPath()))
    fail("cannot make the Preferences folder");
  // A stored password lets the agent's reader go past the keychain to the
  // end of the record; reading it writes nothing.
  if (!platform::createFolders(platform::Keychain::keychainsFolder().POSIXPath()) ||
      !platform::Keychain::addGenericPassword(settings::kKeychainService, "fuzz").ok())
    fail("cannot make the keychain");
  // A file where the console log's folders would go: every console line is
  // then skipped.
  if (!platform::createFolders(platform::volumeItem("/Library").POSIXPath())) fail("cannot make /Library");
  std::ofstream(platform::volumeItem("/Library/Logs").POSIXPath()) << "not a folder";
}

SettingsReaderHarness::~SettingsReaderHarness() { platform::setVolumeRoot("/"); }

ReaderResults SettingsReaderHarness::run(std::string_view bytes) {
  {
    std::ofstream file(settings::prefsFile().POSIXPath(), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) fail("cannot write the settings file");
  }
  ReaderResults results;
  settings::MainSettings main;
  results.mainRead = settings::readMainPrefs(main);
  results.mainVersion = main.version;

  settings::AgentSettings agent;
  (void)settings::readAgentPrefs(agent);
  (void)settings::readAgentPrefsWithoutDates(agent);
  results.agentOldSch = agent.oldSch;

  // A file that opens is always read: the unreadable-file message is for
  // files that cannot be opened at all.
  if (!results.mainRead) fail("a readable settings file was refused");
  return results;
}

}  // namespace fuzzing
