// The administrator password's keychain item, as both programs use it: one
// generic password per service name (always "Varnolt"), on the platform's
// keychain. Callers never see a keychain error: each one becomes a console
// line ("Keychain error on add:" and the error's message, and so on) and a
// neutral answer, false or the empty string.
#pragma once

#include <string>

namespace settings {

/// The service name of the administrator password's item.
inline constexpr char kKeychainService[] = "Varnolt";

/// Adds the item; true when it was added. The keychain is not unlocked first,
/// and an item of the same service name makes the add fail (the stored
/// password stays as it was).
bool addKeychainPassword(const std::string& service, const std::string& password);
/// The stored password, or the empty string when there is none or the
/// keychain fails.
std::string getKeychainPassword(const std::string& service);
/// Deletes the item, if there is one.
void deleteKeyChainItem(const std::string& service);

}  // namespace settings
