/*
 * Builds FolderItem values on normalised host paths and carries out every query and change with
 * POSIX calls made afresh each time, caching nothing. Because each path passes through
 * normalisedPath, Child, Parent and Name can work by plain string splitting on '/'. The startup
 * volume is one function-local static string: setVolumeRoot writes it, and volumeItem,
 * startupVolume and homeFolder read it. Tree removal works through descriptors: removeTree opens
 * the parent, then removeEntry and removeContents recurse with fstatat, openat and unlinkat
 * relative to each folder's descriptor. Whole-file writes go through a temporary in the target's
 * folder and a rename.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

std::string& volumeRootSlot() {
  // The root starts as "/" until setVolumeRoot replaces it.
  static std::string root = "/";
  return root;
}

std::string currentFolder() {
  std::string buffer(PATH_MAX, '\0');
  // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles (PATH_MAX, then
  // twice that, and so on) until the path fits; any other error yields the empty string.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  // getcwd leaves a NUL-terminated path in a larger buffer; cutting at the first NUL keeps only
  // the path.
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

// An absolute path without empty or "." components and without a trailing
// slash; empty when there is no path to make.
std::string normalisedPath(std::string_view hostPath) {
  // An empty text yields the null path, not the current folder.
  if (hostPath.empty()) return {};
  std::string joined;
  if (hostPath.front() != '/') {
    joined = currentFolder();
    if (joined.empty()) return {};
    joined += '/';
  }
  joined.append(hostPath);

  std::string out;
  std::size_t start = 0;
  // The <= also reads the part after the last slash; for "/a//./b/" the parts are "", "a", "",
  // ".", "b", "" and the result is "/a/b".
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string_view part(joined.data() + start, end - start);
    if (!part.empty() && part != ".") {
      out += '/';
      out.append(part);
    }
    start = end + 1;
  }
  // Only a path made wholly of slashes and "." parts leaves nothing, and that path is the root.
  return out.empty() ? "/" : out;
}

bool validChildName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A NUL byte is refused because the path is later handed to C calls, which would end it there.
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::vector<std::string> sortedNames(const std::string& folder) {
  std::vector<std::string> names;
  // closedir runs when dir goes out of scope, on every return path; a missing or unreadable folder
  // gives an empty list, so Count() is 0.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  // std::string compares by bytes, which gives the byte order that Item() and children() promise.
  std::sort(names.begin(), names.end());
  return names;
}

// The user's short name for a home folder on another volume.
std::string userShortName() {
  passwd entry{};
  passwd* found = nullptr;
  // If this fixed buffer is too small for the entry, getpwuid_r reports an error and the fallbacks
  // below are used; the result is never empty.
  std::string buffer(16384, '\0');
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0')
    return found->pw_name;
  if (const char* user = std::getenv("USER"); user != nullptr && user[0] != '\0') return user;
  return std::to_string(getuid());
}

std::string passwordDatabaseHome() {
  passwd entry{};
  passwd* found = nullptr;
  std::string buffer(16384, '\0');
  // An empty result (no entry, or a failed lookup) makes homeFolder use "/".
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  return {};
}

bool isShellSafe(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_./,:@%+=-").find(static_cast<char>(c)) != std::string_view::npos;
}

// The length of a valid UTF-8 sequence starting at text[at], or 1 for a byte
// that does not start one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  // Lead bytes 0xC2-0xDF start two-byte, 0xE0-0xEF three-byte and 0xF0-0xF4 four-byte sequences;
  // any other byte starts none.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  // A sequence cut short by the end of the text counts as one byte.
  if (length == 1 || at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    // Each continuation byte must have the form 10xxxxxx; otherwise only the lead byte is taken.
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked, so the loop carries on from where it stopped; EINTR
    // retries, and any other error fails.
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Declared ahead because removeEntry and removeContents call each other.
bool removeEntry(int folderFd, const char* name);

// Removes everything inside the folder open as folderFd and goes on past an
// entry that cannot be removed. The names are read first and the stream
// closed, so the walk holds one descriptor per level.
bool removeContents(int folderFd) {
  // The stream gets a duplicate because closedir closes the descriptor it holds, while folderFd
  // must stay open for the unlinkat calls.
  const int streamFd = dup(folderFd);
  if (streamFd < 0) return false;
  DIR* stream = fdopendir(streamFd);
  if (stream == nullptr) {
    // fdopendir takes no ownership when it fails, so the duplicate is closed here.
    close(streamFd);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(stream)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  closedir(stream);
  // Byte order, as everywhere else: the same tree is always walked the same way.
  std::sort(names.begin(), names.end());

  bool removedAll = true;
  // removeEntry comes first in the && so that one failure does not skip the remaining names.
  for (const std::string& name : names) removedAll = removeEntry(folderFd, name.c_str()) && removedAll;
  return removedAll;
}

// Removes the entry called name of the folder open as folderFd, never
// following it when it is a symbolic link.
bool removeEntry(int folderFd, const char* name) {
  struct stat info {};
  // AT_SYMLINK_NOFOLLOW reports a link as a link, so it goes through unlinkat on the next line and
  // is never entered.
  if (fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISDIR(info.st_mode)) return unlinkat(folderFd, name, 0) == 0;

  // O_NOFOLLOW: a link put in the folder's place since fstatat is not entered.
  const int fd = openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // A folder that cannot be read can still be removed when it is empty.
  if (fd < 0) return unlinkat(folderFd, name, AT_REMOVEDIR) == 0;
  const bool emptied = removeContents(fd);
  close(fd);
  // The folder is removed only when everything inside it went; otherwise it stays and false is
  // passed up.
  return emptied && unlinkat(folderFd, name, AT_REMOVEDIR) == 0;
}

}  // namespace

FolderItem::FolderItem(std::string_view hostPath) : path_(normalisedPath(hostPath)) {}

FolderItem FolderItem::Child(std::string_view name) const {
  if (isNull() || !validChildName(name)) return {};
  FolderItem child;
  // The root already ends in '/', so the root and "a" give "/a", not "//a".
  child.path_ = path_ == "/" ? "/" : path_ + "/";
  child.path_.append(name);
  return child;
}

FolderItem FolderItem::Parent() const {
  if (isNull() || path_ == "/") return {};
  const std::size_t slash = path_.rfind('/');
  FolderItem parent;
  // A slash at position 0 means a top-level item such as "/a", whose parent is the root.
  parent.path_ = slash == 0 ? "/" : path_.substr(0, slash);
  return parent;
}

std::string FolderItem::Name() const {
  // The null item gives "" and the root gives "/".
  if (isNull() || path_ == "/") return path_;
  return path_.substr(path_.rfind('/') + 1);
}

bool FolderItem::Exists() const {
  struct stat info {};
  // lstat, so a dangling link still counts as existing; Directory() uses stat to follow links.
  return !isNull() && lstat(path_.c_str(), &info) == 0;
}

bool FolderItem::Directory() const {
  struct stat info {};
  return !isNull() && stat(path_.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FolderItem::isSymbolicLink() const {
  struct stat info {};
  return !isNull() && lstat(path_.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

int FolderItem::Count() const {
  if (isNull()) return 0;
  const std::size_t count = sortedNames(path_).size();
  // Clamped so that a huge folder does not overflow the int result.
  return static_cast<int>(std::min<std::size_t>(count, INT_MAX));
}

FolderItem FolderItem::Item(int index) const {
  if (isNull() || index < 1) return {};
  const std::vector<std::string> names = sortedNames(path_);
  if (static_cast<std::size_t>(index) > names.size()) return {};
  // 1-based: Item(1) is names[0]. Each call reads the folder again.
  return Child(names[static_cast<std::size_t>(index) - 1]);
}

std::vector<FolderItem> FolderItem::children() const {
  std::vector<FolderItem> items;
  if (isNull()) return items;
  for (const std::string& name : sortedNames(path_)) items.push_back(Child(name));
  return items;
}

std::string FolderItem::ShellPath() const { return shellEscape(path_); }

bool FolderItem::Delete() const {
  struct stat info {};
  // lstat, so a link is unlinked itself; a folder goes only through rmdir, which fails unless it
  // is empty.
  if (isNull() || lstat(path_.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) return rmdir(path_.c_str()) == 0;
  return unlink(path_.c_str()) == 0;
}

bool FolderItem::CreateAsFolder() const { return !isNull() && mkdir(path_.c_str(), 0755) == 0; }

void setVolumeRoot(std::string_view hostPath) {
  std::string root = normalisedPath(hostPath);
  if (root.empty()) root = "/";
  // realpath fails for a folder that does not exist yet, and the normalised path is then kept as
  // it is.
  if (char* real = realpath(root.c_str(), nullptr)) {
    root = real;
    // realpath with a null buffer allocates its result with malloc, so it is freed here.
    std::free(real);
  }
  volumeRootSlot() = root;
}

const std::string& volumeRoot() { return volumeRootSlot(); }

FolderItem volumeItem(std::string_view macPath) {
  const std::string& root = volumeRoot();
  // With the root "/" the Mac path is used as given; otherwise it goes after the root, so root
  // "/tmp/vol" and "/Users/x" give "/tmp/vol/Users/x".
  std::string path = root == "/" ? std::string() : root;
  // A Mac path that is empty or lacks a leading slash gets one, so it cannot run into the root's
  // last name.
  if (macPath.empty() || macPath.front() != '/') path += '/';
  path.append(macPath);
  return FolderItem(path);
}

FolderItem startupVolume() { return FolderItem(volumeRoot()); }

FolderItem homeFolder() {
  // On another volume the home is built from the short name, because $HOME names a host folder.
  if (volumeRoot() != "/") return volumeItem("/Users/" + userShortName());
  // Only an absolute $HOME is taken.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return FolderItem(home);
  const std::string home = passwordDatabaseHome();
  return home.empty() ? FolderItem("/") : FolderItem(home);
}

FolderItem preferencesFolder() { return homeFolder().Child("Library").Child("Preferences"); }

FolderItem runningProgram() {
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink neither adds a NUL nor reports truncation, so a result that fills the whole buffer
    // may be cut; the buffer then doubles and the read repeats.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return FolderItem(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

FolderItem applicationFolder() { return applicationFolderOf(runningProgram()); }

FolderItem applicationFolderOf(const FolderItem& program) {
  const FolderItem holder = program.Parent();
  const FolderItem contents = holder.Parent();
  const FolderItem bundle = contents.Parent();
  const std::string bundleName = bundle.Name();
  // For /x/Y.app/Contents/MacOS/prog the holder is MacOS, contents is Contents and bundle is
  // Y.app, giving /x; size > 4 rejects a name that is only ".app".
  const bool inBundle = holder.Name() == "MacOS" && contents.Name() == "Contents" && bundleName.size() > 4 &&
                        bundleName.ends_with(".app");
  return inBundle ? bundle.Parent() : holder;
}

bool removeTree(const FolderItem& item) {
  const FolderItem parent = item.Parent();
  // The root and the null item have no parent, so they are refused here.
  if (parent.isNull()) return false;
  // ".." would name a folder above the item: never a thing to empty.
  const std::string name = item.Name();
  if (name == "..") return false;
  // O_PATH: the folder need only be searchable, as for any path lookup.
  const int parentFd = open(parent.POSIXPath().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) return false;
  const bool removed = removeEntry(parentFd, name.c_str());
  close(parentFd);
  return removed;
}

std::string expandTilde(std::string_view path) {
  if (path != "~" && !path.starts_with("~/")) return std::string(path);
  std::string home = homeFolder().POSIXPath();
  const std::string_view rest = path.substr(1);
  if (rest.empty()) return home;
  // With a home of "/" only the rest is used, so "~/a" becomes "/a", not "//a".
  return (home == "/" ? std::string() : home) + std::string(rest);
}

std::string shellEscape(std::string_view text) {
  std::string word;
  word.reserve(text.size() + text.size() / 4);
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    // One control byte makes the whole text unnamable, so the result is empty at once; an empty
    // text stays empty because the loop never runs.
    if (c < 0x20 || c == 0x7F) return {};
    // tcsh reads "=N" and "=-" at the start of a word as its folder stack.
    if (isShellSafe(c) && !(at == 0 && c == '=')) {
      word += static_cast<char>(c);
      ++at;
      continue;
    }
    // A non-ASCII byte escapes its whole UTF-8 sequence with one backslash, so a two-byte letter
    // becomes a backslash followed by both bytes.
    const std::size_t length = c < 0x80 ? 1 : utf8SequenceLength(text, at);
    word += '\\';
    word.append(text.substr(at, length));
    at += length;
  }
  return word;
}

std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    // The limit is checked before appending: a file of exactly maxBytes is read, and one byte more
    // gives nullopt.
    if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
      close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  return bytes;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode,
                         ExistingMode existing) {
  const FolderItem target(path);
  const FolderItem folder = target.Parent();
  if (folder.isNull()) return false;

  struct stat old {};
  // lstat: a link at the target is not a regular file, so it passes on no permission bits.
  if (existing == ExistingMode::Keep && lstat(target.POSIXPath().c_str(), &old) == 0 && S_ISREG(old.st_mode))
    mode = old.st_mode & 07777;

  // A hidden name beside the target; cut so that it stays within NAME_MAX.
  std::string temporary = folder.Child("." + target.Name().substr(0, 200) + ".XXXXXX").POSIXPath();
  // mkostemp replaces XXXXXX with a unique suffix; the 200-byte cut plus the dot and the suffix
  // keeps the name short.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // fchmod sets the exact mode after mkostemp's private 0600, so the umask never applies.
  bool ok = writeAll(fd, bytes) && fsync(fd) == 0 && fchmod(fd, mode) == 0;
  // close is called even after a failure, because the descriptor must be released either way.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temporary.c_str(), target.POSIXPath().c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }

  // Makes the rename itself durable.
  const int folderFd = open(folder.POSIXPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    fsync(folderFd);
    close(folderFd);
  }
  return true;
}

bool createFolders(const std::string& hostPath, mode_t mode) {
  const FolderItem folder(hostPath);
  if (folder.isNull()) return false;
  if (folder.Directory()) return true;
  const FolderItem parent = folder.Parent();
  // Parents are created first, recursing upward until a folder that exists or the root.
  if (!parent.isNull() && !createFolders(parent.POSIXPath(), mode)) return false;
  if (mkdir(folder.POSIXPath().c_str(), mode) == 0) return true;
  // EEXIST with a folder now at the path means another process made it in the meantime, which
  // still counts as success.
  return errno == EEXIST && folder.Directory();
}

}  // namespace platform
