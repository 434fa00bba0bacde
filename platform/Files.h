// Files: the startup volume, folder items, shell escaping and whole-file I/O.
//
// The startup volume is a host folder: "/" on the Mac (and in the simulated
// system, where the sandbox makes the volume "/"), or another folder given
// with setVolumeRoot (tests, `--volume DIR`). volumeItem() maps a Mac
// absolute path under it. ".." in a Mac path is not resolved, so it can reach
// above the root: callers pass fixed paths, not outside data.
//
// FolderItem is a value that names a host path; it holds no descriptor and
// caches nothing, so every query reads the file system afresh. A null item
// (default-constructed, the parent of "/", a child with an impossible name,
// an index out of range) names nothing: it does not exist and every change to
// it fails. A symbolic link is an item of its own: Exists() is true even for
// a dangling one, Delete() removes the link and never what it points to, and
// isSymbolicLink() tells it apart. Directory() follows the link, so a link to
// a folder can be browsed like one; a tree walker that deletes must not
// descend into an item whose isSymbolicLink() is true.
//
// Items of a folder come in byte order of their names, "." and ".." left out
// (other hidden names are included). Count() and Item() read the folder on
// every call, which keeps the "delete Item(1) until Count() is 0" idiom
// correct; children() takes one snapshot for walking a large folder.
//
// Shell escaping gives a text as one word that /bin/sh and tcsh (also an
// interactive tcsh on a terminal) read back unchanged. A control character
// (line break, tab, escape, ...) has no such spelling: a line break ends a
// tcsh command even after a backslash, a tab completes in tcsh's line editor.
// For such a text the escaped form is empty, and callers must treat an empty
// word as "cannot be named in a command line".
//
// removeTree() removes an item with everything inside it and never follows a
// symbolic link: a link at the path, or anywhere inside a folder it removes,
// goes as a link, and what it points to stays. Only the last component of the
// path is taken without following; the folders above it are reached the
// ordinary way. expandTilde() turns "~" and "~/..." into paths in the home
// folder.
//
// writeFileAtomically() replaces a file so that a crash at any moment leaves
// the old file or the new one, never a mixture; readFile() reads one whole.
// readFile() follows a symbolic link; writeFileAtomically() replaces a link at
// the target with a regular file and leaves what it pointed to alone.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FolderItem {
 public:
  /// The null item.
  FolderItem() = default;
  /// A host path. A relative path is taken from the current folder; repeated
  /// and trailing slashes and "." components are dropped. ".." stays a
  /// component: resolving it by text would be wrong past a symbolic link.
  explicit FolderItem(std::string_view hostPath);

  [[nodiscard]] bool isNull() const { return path_.empty(); }
  explicit operator bool() const { return !isNull(); }

  /// The item called name inside this one (which need not exist yet). Null
  /// for an empty name, ".", "..", or a name holding '/' or a NUL byte.
  [[nodiscard]] FolderItem Child(std::string_view name) const;
  /// The folder holding this item; null for "/".
  [[nodiscard]] FolderItem Parent() const;
  /// The last component of the path; "/" for the root.
  [[nodiscard]] std::string Name() const;

  /// True when something (also a dangling symbolic link) is at the path.
  [[nodiscard]] bool Exists() const;
  /// True for a folder, or a symbolic link to one.
  [[nodiscard]] bool Directory() const;
  [[nodiscard]] bool isSymbolicLink() const;

  /// The number of items in the folder; 0 when this is no readable folder.
  [[nodiscard]] int Count() const;
  /// The index-th item (1-based) in byte order of names; null out of range.
  [[nodiscard]] FolderItem Item(int index) const;
  /// All items of the folder at once, in the same order as Item().
  [[nodiscard]] std::vector<FolderItem> children() const;

  /// The host path; empty for the null item.
  [[nodiscard]] const std::string& POSIXPath() const { return path_; }
  /// The host path as one shell word (see shellEscape); empty for the null
  /// item and for a path with a control character.
  [[nodiscard]] std::string ShellPath() const;

  /// Removes a file, an empty folder, or a symbolic link itself. True when
  /// the item is gone because of this call.
  bool Delete() const;
  /// Creates this folder (not its parents), mode 0755 less the umask. True
  /// when it was created.
  bool CreateAsFolder() const;

  friend bool operator==(const FolderItem&, const FolderItem&) = default;

 private:
  std::string path_;
};

/// Makes a host folder the startup volume ("/" restores the default). An
/// existing folder is taken by its real path, so a volume reached through a
/// symbolic link still browses as a folder.
void setVolumeRoot(std::string_view hostPath);
[[nodiscard]] const std::string& volumeRoot();
/// The item of a Mac absolute path on the startup volume.
[[nodiscard]] FolderItem volumeItem(std::string_view macPath);

[[nodiscard]] FolderItem startupVolume();
/// The user's home: $HOME (else the password database) when the volume is
/// "/", otherwise <volume>/Users/<short name>. Without a user name in the
/// password database the short name is $USER, else the numeric user id.
[[nodiscard]] FolderItem homeFolder();
/// <home>/Library/Preferences, which may not exist: callers test Exists().
[[nodiscard]] FolderItem preferencesFolder();
/// The running program's file (/proc/self/exe); null when unknown.
[[nodiscard]] FolderItem runningProgram();
/// The folder that holds the running application: for a program inside a
/// bundle (X.app/Contents/MacOS/prog) the folder that holds X.app, otherwise
/// the folder that holds the program.
[[nodiscard]] FolderItem applicationFolder();
/// The same rule for any program file.
[[nodiscard]] FolderItem applicationFolderOf(const FolderItem& program);

/// Removes the item: a file or a symbolic link itself, or a folder with
/// everything inside it, depth first. Entries are opened relative to their
/// folder's descriptor without following links (openat with O_NOFOLLOW, then
/// unlinkat), so a link swapped in during the walk is removed as a link or
/// makes the removal fail; it is never entered. An entry that cannot be
/// removed (no permission, a folder that cannot be read) is left with the
/// folders that hold it, and the walk goes on with the rest. True when the
/// item is gone because of this call; false when nothing was there, for "/"
/// and the null item, and when anything of it is left. A tree nested deeper
/// than the process has descriptors for is not removed completely.
bool removeTree(const FolderItem& item);

/// The path with a leading "~" or "~/" taken as the home folder
/// (homeFolder()); any other text, "~user" included, comes back unchanged.
[[nodiscard]] std::string expandTilde(std::string_view path);

/// The text as one word for /bin/sh and tcsh: a backslash before every
/// character outside [A-Za-z0-9_./,:@%+=-] (one backslash before a whole
/// UTF-8 sequence), and before a leading '=', which tcsh would otherwise read
/// as a reference to its folder stack ("=1", "=-"). Empty for a text with a
/// control character (bytes 0-31 and 127) and for the empty text, which has
/// no spelling as a bare word.
[[nodiscard]] std::string shellEscape(std::string_view text);

/// The whole file; nullopt when it cannot be read (missing, a folder, no
/// permission, larger than maxBytes).
[[nodiscard]] std::optional<std::string> readFile(const std::string& path,
                                                  std::size_t maxBytes = std::size_t{1} << 30);

enum class ExistingMode {
  Keep,     // an existing regular file keeps its permission bits; a new one gets mode
  Replace,  // the file always gets mode (a secret store must stay private)
};

/// Replaces the file at path with bytes: a temporary file in the same folder
/// (made with mkstemp), every byte written, fsync, fchmod, rename over the
/// target, fsync of the folder. On any failure before the rename the
/// temporary is removed, the old file stays exactly as it was, and the result
/// is false. Once the rename is done the new file is in place and the result
/// is true, even if the folder's fsync then fails (the change may not yet be
/// durable, but it has happened). The mode is exact, not reduced by the umask.
bool writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode = 0644,
                         ExistingMode existing = ExistingMode::Keep);

/// Creates a folder and any missing parents (mode less the umask). True when
/// the folder exists afterwards.
bool createFolders(const std::string& hostPath, mode_t mode = 0755);

}  // namespace platform
