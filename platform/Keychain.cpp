/*
 * Implements the keychain operations as a read-modify-write of one JSON file. Each call first
 * checks that the Keychains folder exists. Add and delete then take ChangeLock, load the whole
 * store, change the item list in memory and write it back whole, while find only loads.
 * loadStore() turns unreadable or malformed text into an empty store marked damaged, and
 * saveStore() uses that mark to move the old file aside before replacing it.
 */
#include "platform/Keychain.h"

#include "platform/Console.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace platform {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxStoreBytes = 16 << 20;

KeychainStatus success() { return {}; }

// Codes other than the four listed, errWriteFailed included, fall to the default and come back as
// errWriteFailed.
KeychainStatus failure(int code) {
  switch (code) {
    case Keychain::errDuplicateItem:
      return {code, "The specified item already exists in the keychain."};
    case Keychain::errItemNotFound:
      return {code, "The specified item could not be found in the keychain."};
    case Keychain::errNoSuchKeychain:
      return {code, "The specified keychain could not be found."};
    case Keychain::errBadParameter:
      return {code, "The service name or password is not valid text."};
    default:
      return {Keychain::errWriteFailed, "The keychain file could not be written."};
  }
}

struct Item {
  std::string service;
  std::string secret;
};

struct Store {
  std::vector<Item> items;
  bool damaged = false;

  std::vector<Item>::iterator find(std::string_view service) {
    return std::find_if(items.begin(), items.end(),
                        [&](const Item& item) { return item.service == service; });
  }
};

// The items of a well-formed store text; nullopt for anything else.
std::optional<std::vector<Item>> parseStore(const std::string& text) {
  // With exceptions off, bad JSON yields a discarded value, which is not an object and so returns
  // nullopt.
  const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) return std::nullopt;
  const auto list = document.find("genericPasswords");
  if (list == document.end() || !list->is_array()) return std::nullopt;
  std::vector<Item> items;
  std::set<std::string> services;
  for (const Json& entry : *list) {
    if (!entry.is_object()) return std::nullopt;
    const auto service = entry.find("service");
    const auto secret = entry.find("password");
    if (service == entry.end() || secret == entry.end() || !service->is_string() || !secret->is_string())
      return std::nullopt;
    // The store never writes a service twice: a repeat is damage.
    if (!services.insert(service->get<std::string>()).second) return std::nullopt;
    items.push_back({service->get<std::string>(), secret->get<std::string>()});
  }
  return items;
}

// A missing file is an empty store that is not damaged, so the first add simply creates it.
Store loadStore() {
  const FolderItem file = Keychain::storeFile();
  Store store;
  if (!file.Exists()) return store;
  if (const std::optional<std::string> text = readFile(file.POSIXPath(), kMaxStoreBytes)) {
    if (std::optional<std::vector<Item>> items = parseStore(*text)) {
      store.items = std::move(*items);
      return store;
    }
  }
  // Reached when the file cannot be read within kMaxStoreBytes or its text fails parseStore; the
  // console line is written on every load that meets the damage.
  store.damaged = true;
  WriteToConsole("Keychain: " + file.POSIXPath() + " is damaged; it reads as empty until it is replaced.");
  return store;
}

// Moves a damaged store to a name of its own, never over an earlier one.
bool moveAside(const FolderItem& file) {
  // Tries the file's name plus .damaged, then .damaged.1 through .damaged.999; returns false once
  // all 1000 names are taken or a rename fails for another reason.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string name = file.Name() + ".damaged" + (attempt == 0 ? "" : "." + std::to_string(attempt));
    const std::string aside = file.Parent().Child(name).POSIXPath();
    if (renameat2(AT_FDCWD, file.POSIXPath().c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    if (errno == EEXIST) continue;
    // EINVAL or ENOSYS means the no-replace rename is not supported here; any other error ends the
    // attempt.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot refuse to replace: look before renaming.
    if (FolderItem(aside).Exists()) continue;
    return rename(file.POSIXPath().c_str(), aside.c_str()) == 0;
  }
  return false;
}

std::optional<std::string> storeText(const Store& store) {
  Json list = Json::array();
  for (const Item& item : store.items) list.push_back({{"service", item.service}, {"password", item.secret}});
  const Json document = {{"genericPasswords", std::move(list)}};
  try {
    // Two-space indent plus a trailing newline; dump() throws type_error when a string is not
    // valid UTF-8.
    return document.dump(2) + "\n";
  } catch (const Json::type_error&) {
    return std::nullopt;  // text that is not UTF-8
  }
}

// The text is built first, so a service or secret that cannot be written fails with
// errBadParameter before any file is moved or replaced.
KeychainStatus saveStore(const Store& store) {
  const std::optional<std::string> text = storeText(store);
  if (!text) return failure(Keychain::errBadParameter);
  const FolderItem file = Keychain::storeFile();
  if (store.damaged && file.Exists() && !moveAside(file)) return failure(Keychain::errWriteFailed);
  if (!writeFileAtomically(file.POSIXPath(), *text, 0600, ExistingMode::Replace))
    return failure(Keychain::errWriteFailed);
  return success();
}

// Holds an exclusive flock on the Keychains folder while a change is read,
// made and written.
class ChangeLock {
 public:
  // If the folder cannot be opened, fd_ stays negative and the change goes on without the lock;
  // flock is retried only when interrupted.
  ChangeLock()
      : fd_(open(Keychain::keychainsFolder().POSIXPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~ChangeLock() {
    if (fd_ >= 0) close(fd_);
  }
  ChangeLock(const ChangeLock&) = delete;
  ChangeLock& operator=(const ChangeLock&) = delete;

 private:
  int fd_;
};

}  // namespace

FolderItem Keychain::keychainsFolder() { return homeFolder().Child("Library").Child("Keychains"); }

FolderItem Keychain::storeFile() { return keychainsFolder().Child("login.keychain.json"); }

int Keychain::keychainCount() { return keychainsFolder().Directory() ? 1 : 0; }

KeychainStatus Keychain::unlockDefault() {
  return keychainCount() == 0 ? failure(errNoSuchKeychain) : success();
}

KeychainStatus Keychain::addGenericPassword(std::string_view service, std::string_view secret) {
  if (keychainCount() == 0) return failure(errNoSuchKeychain);
  // Held until return, so loading, changing and saving form one step against other writers that
  // take the same lock.
  const ChangeLock lock;
  Store store = loadStore();
  if (store.find(service) != store.items.end()) return failure(errDuplicateItem);
  store.items.push_back({std::string(service), std::string(secret)});
  return saveStore(store);
}

// Takes no lock and only reads; a damaged store reads as empty, so any service gives
// errItemNotFound.
KeychainStatus Keychain::findGenericPassword(std::string_view service, std::string& secret) {
  if (keychainCount() == 0) return failure(errNoSuchKeychain);
  Store store = loadStore();
  const auto item = store.find(service);
  if (item == store.items.end()) return failure(errItemNotFound);
  secret = item->secret;
  return success();
}

KeychainStatus Keychain::deleteGenericPassword(std::string_view service) {
  if (keychainCount() == 0) return failure(errNoSuchKeychain);
  const ChangeLock lock;
  Store store = loadStore();
  const auto item = store.find(service);
  if (item == store.items.end()) return failure(errItemNotFound);
  store.items.erase(item);
  return saveStore(store);
}

}  // namespace platform
