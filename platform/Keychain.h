// Keychain: the user's store of generic passwords, one secret per service
// name, standing in for the system's keychain services.
//
// The user has a keychain when <home>/Library/Keychains exists (the store
// never creates that folder). Its items live in one JSON file there,
// login.keychain.json, readable and writable by the user only (mode 0600,
// forced on every write) and always replaced whole through
// writeFileAtomically(), so a crash leaves the old store or the new one.
// Changes hold an flock on the Keychains folder, so two programs of the user
// adding and deleting at once do not lose each other's items.
//
// Every operation answers with a status: success, or a keychain error that
// carries the system's code and message (duplicate item, item not found, no
// keychain) or one of ours (the store could not be written; a service or
// secret that is not UTF-8 text). At most one item exists per service name;
// a second add fails and leaves the first untouched.
//
// A damaged store (unreadable, not JSON, or JSON of the wrong shape or types)
// reads as empty, and each operation that meets it writes one line to the
// console. Before the next write replaces it, the damaged file is moved aside
// to login.keychain.json.damaged (or .damaged.1, .damaged.2, ... when that
// name is taken), so nothing is destroyed without a trace; if it cannot be
// moved, the write fails.
//
// Secrets are kept as plain text in a private file: this protects them from
// other users, not from the user's own programs.
#pragma once

#include "platform/Files.h"

#include <string>
#include <string_view>

namespace platform {

struct KeychainStatus {
  int code = 0;
  std::string message;

  [[nodiscard]] bool ok() const { return code == 0; }
};

class Keychain {
 public:
  static constexpr int errDuplicateItem = -25299;
  static constexpr int errItemNotFound = -25300;
  static constexpr int errNoSuchKeychain = -25294;
  /// The store could not be written (the system's I/O error code).
  static constexpr int errWriteFailed = -36;
  /// A service name or secret that is not UTF-8 text (the parameter error).
  static constexpr int errBadParameter = -50;

  /// 1 when the user has a keychain, else 0.
  static int keychainCount();
  /// Succeeds when the user has a keychain; the store has no lock of its own.
  static KeychainStatus unlockDefault();
  static KeychainStatus addGenericPassword(std::string_view service, std::string_view secret);
  /// Sets secret only on success.
  static KeychainStatus findGenericPassword(std::string_view service, std::string& secret);
  static KeychainStatus deleteGenericPassword(std::string_view service);

  static FolderItem keychainsFolder();
  static FolderItem storeFile();
};

}  // namespace platform
