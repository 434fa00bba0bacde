/*
 * Each function wraps one platform keychain call and turns any failure into a console line naming
 * the operation and a false, empty or silent result. Retrieve and delete unlock the default
 * keychain first, while add only checks that a keychain exists.
 */
#include "settings/KeychainStore.h"

#include "platform/Console.h"
#include "platform/Keychain.h"

namespace settings {

using platform::Keychain;
using platform::KeychainStatus;

bool addKeychainPassword(const std::string& service, const std::string& password) {
  if (Keychain::keychainCount() <= 0) {
    platform::WriteToConsole("Keychain error: No keychain");
    return false;
  }
  const KeychainStatus status = Keychain::addGenericPassword(service, password);
  if (!status.ok()) {
    platform::WriteToConsole("Keychain error on add:" + status.message);
    return false;
  }
  return true;
}

std::string getKeychainPassword(const std::string& service) {
  KeychainStatus status = Keychain::unlockDefault();
  std::string password;
  // The find runs only after a successful unlock, so status carries whichever step failed into the
  // single report below.
  if (status.ok()) status = Keychain::findGenericPassword(service, password);
  if (!status.ok()) {
    platform::WriteToConsole("Keychain error on retrieve:" + status.message);
    // A failure returns the same empty text as an empty stored password.
    return {};
  }
  return password;
}

void deleteKeyChainItem(const std::string& service) {
  KeychainStatus status = Keychain::unlockDefault();
  if (status.ok()) status = Keychain::deleteGenericPassword(service);
  if (!status.ok()) platform::WriteToConsole("Keychain error on delete:" + status.message);
}

}  // namespace settings
