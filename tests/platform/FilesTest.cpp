/*
 * Tests the file layer: FolderItem path normalisation, listing, deletion and folder creation;
 * removeTree; shellEscape checked against real sh and tcsh; the volume-root mapping of special
 * folders; finding the application folder of a program; and reading and atomically writing whole
 * files. Most tests work in a fresh TempFolder, while SpecialFoldersTest uses the temporary volume
 * that its fixture installs as the volume root. Helpers list item names, walk a tree without
 * following links, pass a word through a real shell, and drop the superuser's rights in a child so
 * that permissions apply.
 */
#include "platform/Files.h"

#include "platform/testing/TempFolder.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// POSIX leaves environ undeclared in its headers, so it is declared here for posix_spawn to pass
// the test's environment on.
extern char** environ;

namespace platform {
namespace {

using ::testing::ElementsAre;
using testing::permissionsOf;
using testing::TempFolder;

// Names are kept in listing order so that the order itself can be checked.
std::vector<std::string> namesOf(const std::vector<FolderItem>& items) {
  std::vector<std::string> names;
  for (const FolderItem& item : items) names.push_back(item.Name());
  return names;
}

// What a shell prints for `printf %s <word>`; nullopt when it fails.
std::optional<std::string> printedBy(const char* shell, const std::string& word) {
  int pipeFds[2];
  // A failed pipe yields nullopt before any process is spawned.
  if (pipe(pipeFds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes to the pipe's write end, and its copy of the read end is
  // closed so that only the parent reads.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  // The word is pasted in unquoted, so the shell parses it exactly as shellEscape produced it.
  const std::string command = "printf %s " + word;
  // -f keeps tcsh from reading the host's start-up files.
  std::vector<const char*> argv = {shell};
  if (std::string_view(shell).ends_with("tcsh")) argv.push_back("-f");
  argv.insert(argv.end(), {"-c", command.c_str(), nullptr});
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, shell, &actions, nullptr, const_cast<char**>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its own write end before reading; otherwise read would never see end of file
  // and would block forever.
  close(pipeFds[1]);
  std::string out;
  char chunk[256];
  for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
    out.append(chunk, static_cast<size_t>(got));
  close(pipeFds[0]);
  // A spawn failure is checked only after the pipe is drained and closed, so both ends are
  // released on every path.
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal or a non-zero exit counts as failure, so a word the shell rejects never equals the
  // text.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

TEST(FolderItemTest, PathsAreNormalisedAndWalkable) {
  // Repeated slashes, '.' segments and the trailing slash are all removed.
  const FolderItem item("/Library//Application Support/./Varnolt/");
  EXPECT_EQ(item.POSIXPath(), "/Library/Application Support/Varnolt");
  EXPECT_EQ(item.Name(), "Varnolt");
  EXPECT_EQ(item.Parent().POSIXPath(), "/Library/Application Support");
  // Three steps up from this item reach the root.
  EXPECT_EQ(item.Parent().Parent().Parent(), FolderItem("/"));
  EXPECT_EQ(FolderItem("/").Name(), "/");
  EXPECT_TRUE(FolderItem("/").Parent().isNull());
  EXPECT_EQ(FolderItem("/").Child("Users").POSIXPath(), "/Users");
  EXPECT_EQ(item.Child("a b").POSIXPath(), "/Library/Application Support/Varnolt/a b");

  TempFolder folder;
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  // A relative path is taken against the current directory; the test changes back to / afterwards
  // so the temporary folder can be removed.
  EXPECT_EQ(FolderItem("x/y").POSIXPath(), folder.path("x/y"));
  ASSERT_EQ(chdir("/"), 0);
}

TEST(FolderItemTest, ImpossibleItemsAreNull) {
  const FolderItem base("/tmp");
  // An empty name, a dot entry, a name with a slash, or the root cannot name a single child, so
  // Child returns a null item.
  for (const char* name : {"", ".", "..", "a/b", "/"}) EXPECT_TRUE(base.Child(name).isNull()) << name;
  // The string_view keeps all 3 bytes, so the embedded NUL is seen and rejected instead of
  // silently cutting the name.
  EXPECT_TRUE(base.Child(std::string_view("a\0b", 3)).isNull());
  EXPECT_TRUE(FolderItem("").isNull());

  // A default item is null, and every operation on it fails softly with false, 0, a null item or
  // an empty shell path.
  const FolderItem null;
  EXPECT_FALSE(null.Exists());
  EXPECT_FALSE(null.Directory());
  EXPECT_FALSE(null.Delete());
  EXPECT_FALSE(null.CreateAsFolder());
  EXPECT_EQ(null.Count(), 0);
  EXPECT_TRUE(null.Child("x").isNull());
  EXPECT_TRUE(null.Parent().isNull());
  EXPECT_EQ(null.ShellPath(), "");
}

TEST(FolderItemTest, FolderItemsComeInByteOrderWithHiddenFilesButWithoutDotEntries) {
  TempFolder folder;
  folder.write("b", "");
  folder.write("a", "");
  folder.write("B", "");
  folder.write(".DS_Store", "");
  folder.makeFolder("c");
  const FolderItem item(folder.path());

  // Five entries: the hidden file counts, but the '.' and '..' entries do not.
  ASSERT_EQ(item.Count(), 5);
  std::vector<std::string> names;
  for (int i = 1; i <= item.Count(); ++i) names.push_back(item.Item(i).Name());
  // Byte order puts '.' before uppercase and uppercase before lowercase, so "B" lists before "a".
  EXPECT_THAT(names, ElementsAre(".DS_Store", "B", "a", "b", "c"));
  EXPECT_EQ(namesOf(item.children()), names);
  // Items are numbered from 1 to Count, so 0 and Count + 1 are null.
  EXPECT_TRUE(item.Item(0).isNull());
  EXPECT_TRUE(item.Item(6).isNull());
  EXPECT_TRUE(item.Item(5).Directory());
  EXPECT_FALSE(item.Item(3).Directory());
  EXPECT_EQ(item.Item(3).Count(), 0);
  EXPECT_EQ(item.Child("missing").Count(), 0);
}

TEST(FolderItemTest, DeletingTheFirstItemUntilNoneIsLeftEmptiesAFolder) {
  TempFolder folder;
  for (const char* name : {"x", "y", "z", ".hidden"}) folder.write(name, "data");
  folder.makeFolder("empty");
  const FolderItem item(folder.path());
  int rounds = 0;
  while (item.Count() > 0 && rounds++ < 10) ASSERT_TRUE(item.Item(1).Delete());
  EXPECT_EQ(item.Count(), 0);
  // Five entries, including the hidden file and the empty folder, take exactly five rounds.
  EXPECT_EQ(rounds, 5);
}

TEST(FolderItemTest, DeleteRemovesFilesEmptyFoldersAndLinksButNeverWhatALinkPointsTo) {
  TempFolder folder;
  folder.write("keep/inside", "precious");
  folder.write("file", "x");
  folder.makeFolder("empty");
  folder.write("full/one", "1");
  ASSERT_EQ(symlink(folder.path("keep").c_str(), folder.path("link").c_str()), 0);
  ASSERT_EQ(symlink(folder.path("nowhere").c_str(), folder.path("dangling").c_str()), 0);
  const FolderItem item(folder.path());

  const FolderItem link = item.Child("link");
  EXPECT_TRUE(link.isSymbolicLink());
  // Directory and Count follow the link to its target, while Delete removes only the link itself.
  EXPECT_TRUE(link.Directory());
  EXPECT_EQ(link.Count(), 1);
  EXPECT_TRUE(link.Delete());
  EXPECT_FALSE(link.Exists());
  EXPECT_EQ(readFile(folder.path("keep/inside")), "precious");

  const FolderItem dangling = item.Child("dangling");
  EXPECT_TRUE(dangling.Exists());
  // A dangling link exists as a link but is not a directory.
  EXPECT_FALSE(dangling.Directory());
  EXPECT_TRUE(dangling.Delete());
  EXPECT_FALSE(dangling.Exists());

  EXPECT_TRUE(item.Child("file").Delete());
  EXPECT_TRUE(item.Child("empty").Delete());
  // Delete refuses a non-empty folder and leaves its content in place.
  EXPECT_FALSE(item.Child("full").Delete());
  EXPECT_TRUE(item.Child("full").Child("one").Exists());
  // The file is already gone, so a second Delete fails.
  EXPECT_FALSE(item.Child("file").Delete());
  EXPECT_THAT(namesOf(item.children()), ElementsAre("full", "keep"));
}

TEST(FolderItemTest, CreateAsFolderMakesOneFolder) {
  TempFolder folder;
  const FolderItem fresh = FolderItem(folder.path()).Child("new");
  EXPECT_TRUE(fresh.CreateAsFolder());
  EXPECT_TRUE(fresh.Directory());
  // CreateAsFolder fails on a folder that already exists and never creates missing parents.
  EXPECT_FALSE(fresh.CreateAsFolder());
  EXPECT_FALSE(fresh.Child("a").Child("b").CreateAsFolder());

  EXPECT_TRUE(createFolders(folder.path("deep/er/still")));
  EXPECT_TRUE(FolderItem(folder.path("deep/er/still")).Directory());
  // createFolders succeeds again on an existing path, but fails when a plain file stands in the
  // way.
  EXPECT_TRUE(createFolders(folder.path("deep/er/still")));
  folder.write("plain", "");
  EXPECT_FALSE(createFolders(folder.path("plain/sub")));
}

// Every path below the folder (not following links), relative to it, sorted.
std::vector<std::string> treeOf(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code error;
  // The error_code overloads turn a missing folder into an empty list instead of an exception.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    paths.push_back(std::filesystem::relative(it->path(), folder).string());
  }
  // Sorted so that comparisons do not depend on the order in which directories list their entries.
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(RemoveTreeTest, RemovesFilesAndFoldersWithEverythingInside) {
  TempFolder folder;
  folder.write("app/Contents/MacOS/Varnolt", "binary");
  folder.write("app/Contents/Resources/.hidden", "");
  folder.write("app/Contents/Info.plist", "<plist/>");
  folder.makeFolder("app/Contents/Empty/Deeper");
  folder.write("file", "x");
  folder.write("neighbour/keep", "keep");

  EXPECT_TRUE(removeTree(FolderItem(folder.path("app"))));
  EXPECT_TRUE(removeTree(FolderItem(folder.path("file"))));
  // Both the folder tree and the single file are gone, while their neighbour is untouched.
  EXPECT_THAT(treeOf(folder.path()), ElementsAre("neighbour", "neighbour/keep"));

  // Nothing there, or nothing that may be removed.
  EXPECT_FALSE(removeTree(FolderItem(folder.path("app"))));
  EXPECT_FALSE(removeTree(FolderItem(folder.path("missing/deeper"))));
  EXPECT_FALSE(removeTree(FolderItem()));
  EXPECT_FALSE(removeTree(FolderItem("/")));
  // "neighbour/.." names the test folder itself; removeTree returns false here, and the unchanged
  // listing shows nothing was removed by any of these calls.
  EXPECT_FALSE(removeTree(FolderItem(folder.path("neighbour/.."))));
  EXPECT_THAT(treeOf(folder.path()), ElementsAre("neighbour", "neighbour/keep"));
}

TEST(RemoveTreeTest, RemovesLinksAsLinksAndNeverWhatTheyPointTo) {
  TempFolder folder;
  folder.write("outside/precious/file", "precious");
  folder.write("outside/single", "single");
  const std::vector<std::string> outside = treeOf(folder.path("outside"));

  folder.write("tree/sub/own", "mine");
  ASSERT_EQ(symlink(folder.path("outside").c_str(), folder.path("tree/toFolder").c_str()), 0);
  ASSERT_EQ(symlink(folder.path("outside/single").c_str(), folder.path("tree/sub/toFile").c_str()), 0);
  // A relative link target is resolved from the link's own folder, tree/sub, so it reaches the
  // outside tree.
  ASSERT_EQ(symlink("../../outside/precious", folder.path("tree/sub/relative").c_str()), 0);
  ASSERT_EQ(symlink(folder.path("nowhere").c_str(), folder.path("tree/dangling").c_str()), 0);
  EXPECT_TRUE(removeTree(FolderItem(folder.path("tree"))));
  EXPECT_FALSE(FolderItem(folder.path("tree")).Exists());
  // The outside tree is compared with its listing from before, so any link that was followed would
  // show up as a change.
  EXPECT_EQ(treeOf(folder.path("outside")), outside);

  // A link at the path itself, also when the path is written with a slash.
  for (const std::string suffix : {"", "/"}) {
    ASSERT_EQ(symlink(folder.path("outside").c_str(), folder.path("link").c_str()), 0);
    EXPECT_TRUE(removeTree(FolderItem(folder.path("link") + suffix))) << suffix;
    EXPECT_FALSE(FolderItem(folder.path("link")).Exists()) << suffix;
    EXPECT_EQ(treeOf(folder.path("outside")), outside) << suffix;
  }
  EXPECT_EQ(readFile(folder.path("outside/precious/file")), "precious");
}

// Runs the removal as an ordinary user, so that permissions bind: in a child
// that gives up the superuser's rights when the test runs as root. nullopt
// when that is impossible here.
std::optional<bool> removeTreeUnprivileged(const TempFolder& folder, const std::string& relative) {
  // Without superuser rights permissions already apply, so the removal simply runs in this
  // process.
  if (geteuid() != 0) return removeTree(FolderItem(folder.path(relative)));
  constexpr uid_t kNobody = 65534;
  // Every entry, links included through lchown, is handed to the unprivileged user so that it owns
  // the tree and only the mode bits decide.
  for (const std::string& path : treeOf(folder.path())) {
    if (lchown(folder.path(path).c_str(), kNobody, kNobody) != 0) return std::nullopt;
  }
  if (chown(folder.path().c_str(), kNobody, kNobody) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    // Groups are dropped first, then the group id and last the user id, since after setuid the
    // process can no longer change its groups; exit 2 marks a failed drop.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    // Exit status 1 carries true and 0 carries false, keeping 2 for a failed drop.
    _exit(removeTree(FolderItem(folder.path(relative))) ? 1 : 0);
  }
  int status = 0;
  // A signal or exit 2 means the unprivileged run could not be made, reported as nullopt so the
  // test skips.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2)
    return std::nullopt;
  return WEXITSTATUS(status) == 1;
}

TEST(RemoveTreeTest, WhatCannotBeRemovedStaysAndTheRestGoes) {
  TempFolder folder;
  folder.write("tree/a-locked/inside", "stays");
  folder.write("tree/b-unreadable/inside", "stays");
  folder.makeFolder("tree/c-unreadable-empty");
  folder.write("tree/d-file", "goes");
  folder.write("tree/e-folder/inside", "goes");
  // Mode 0555 forbids removing anything inside a-locked, and 0333 allows writing but not listing
  // b-unreadable, so its content cannot be found. The empty folder with mode 0 is still expected
  // to be removed.
  ASSERT_EQ(chmod(folder.path("tree/a-locked").c_str(), 0555), 0);
  ASSERT_EQ(chmod(folder.path("tree/b-unreadable").c_str(), 0333), 0);
  ASSERT_EQ(chmod(folder.path("tree/c-unreadable-empty").c_str(), 0), 0);

  const std::optional<bool> removed = removeTreeUnprivileged(folder, "tree");
  if (!removed) GTEST_SKIP() << "cannot run as an ordinary user here";
  // The result is false because some entries stayed, while d-file and e-folder are gone.
  EXPECT_FALSE(*removed);
  EXPECT_THAT(treeOf(folder.path()), ElementsAre("tree", "tree/a-locked", "tree/a-locked/inside",
                                                 "tree/b-unreadable", "tree/b-unreadable/inside"));
}

TEST(ShellEscapeTest, EscapesEverythingOutsideTheSafeSet) {
  struct Case {
    const char* text;
    const char* word;
  };
  // Letters, digits and the characters -_.,:@%+= stay bare, though '=' is escaped at the start of
  // a word. Every other printable character gets a backslash, and each multibyte case gains one
  // backslash in front.
  const Case cases[] = {
      {"/Library/Application Support", "/Library/Application\\ Support"},
      {"/Users/alice/Library/Caches", "/Users/alice/Library/Caches"},
      {"a-b_c.d,e:f@g%h+i=j", "a-b_c.d,e:f@g%h+i=j"},
      {"it's done!", "it\\'s\\ done\\!"},
      {"$HOME `x` \"q\" \\ * ? [a] {b} ~ # & ; | < > ( )",
       "\\$HOME\\ \\`x\\`\\ \\\"q\\\"\\ \\\\\\ \\*\\ \\?\\ \\[a\\]\\ \\{b\\}\\ \\~\\ \\#\\ \\&\\ \\;\\ \\|\\ "
       "\\<\\ "
       "\\>\\ \\(\\ \\)"},
      {"=1", "\\=1"},
      {"a=1", "a=1"},
      {"caf\xC3\xA9", "caf\\\xC3\xA9"},
      {"\xE2\x82\xAC", "\\\xE2\x82\xAC"},
      {"bad\xFF", "bad\\\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(shellEscape(c.text), c.word) << c.text;
}

TEST(ShellEscapeTest, ControlCharactersCannotBeEscaped) {
  // Control characters make the whole result empty, as empty input does, so an empty word marks
  // text that cannot be passed on; ShellPath returns empty for such a path too.
  for (const char* text : {"a\nb", "a\rb", "a\tb", "\x1b[0m", "del\x7f", ""}) {
    EXPECT_EQ(shellEscape(text), "") << text;
  }
  EXPECT_EQ(FolderItem("/tmp/line\nbreak").ShellPath(), "");
}

TEST(ShellEscapeTest, ShAndTcshReadTheWordBackUnchanged) {
  const char* texts[] = {
      "/Library/Application Support",
      "it's done!",
      "$HOME and `date` and \"quotes\"",
      "a\\b",
      "*?[x]{a,b}~user",
      "=1",
      "=-",
      "#not a comment",
      "semi;colon&amp|pipe<in>out(sub)",
      "caf\xC3\xA9 \xE2\x82\xAC",
      "-rf",
      "100% +=,:@",
  };
  // Each escaped word must round-trip through both shells; a missing shell is reported as a
  // failure, not a skip.
  for (const char* shell : {"/bin/sh", "/usr/bin/tcsh"}) {
    if (access(shell, X_OK) != 0) {
      ADD_FAILURE() << shell << " is not installed";
      continue;
    }
    for (const char* text : texts)
      EXPECT_EQ(printedBy(shell, shellEscape(text)), text) << shell << ": " << text;
  }
}

class SpecialFoldersTest : public testing::TempVolumeTest {};

TEST_F(SpecialFoldersTest, VolumePathsMapUnderTheRoot) {
  // The fixture installs the temporary volume as the root, so '/' maps to its path.
  EXPECT_EQ(volumeRoot(), volume_.path());
  EXPECT_EQ(volumeItem("/Library/Preferences").POSIXPath(), volume_.path("Library/Preferences"));
  EXPECT_EQ(volumeItem("/").POSIXPath(), volume_.path());
  EXPECT_EQ(startupVolume().POSIXPath(), volume_.path());

  // With the real root, volumeItem passes paths through unchanged.
  setVolumeRoot("/");
  EXPECT_EQ(volumeItem("/Library/Preferences").POSIXPath(), "/Library/Preferences");
  EXPECT_EQ(volumeItem("/").POSIXPath(), "/");
}

TEST_F(SpecialFoldersTest, AVolumeReachedThroughALinkIsTakenByItsRealPath) {
  volume_.makeFolder("real");
  ASSERT_EQ(symlink(volume_.path("real").c_str(), volume_.path("alias").c_str()), 0);
  // The root is stored by its resolved path, without the link and without the trailing slash.
  setVolumeRoot(volume_.path("alias/"));
  EXPECT_EQ(volumeRoot(), volume_.path("real"));
  EXPECT_TRUE(startupVolume().Directory());
}

TEST_F(SpecialFoldersTest, HomeIsUnderUsersOnAnotherVolume) {
  const FolderItem home = homeFolder();
  // On a volume other than the root, home is a folder under that volume's /Users; the preferences
  // path is derived from it but not created.
  EXPECT_EQ(home.Parent(), volumeItem("/Users"));
  EXPECT_FALSE(home.Name().empty());
  EXPECT_EQ(preferencesFolder(), home.Child("Library").Child("Preferences"));
  EXPECT_FALSE(preferencesFolder().Exists());
}

TEST_F(SpecialFoldersTest, HomeIsHomeOnTheRootVolume) {
  setVolumeRoot("/");
  const char* old = std::getenv("HOME");
  const std::string saved = old != nullptr ? old : "";
  // On the root volume the home folder comes from HOME, so the test points it into the temporary
  // volume and restores it afterwards.
  setenv("HOME", volume_.path("Users/alice").c_str(), 1);
  EXPECT_EQ(homeFolder().POSIXPath(), volume_.path("Users/alice"));
  EXPECT_EQ(preferencesFolder().POSIXPath(), volume_.path("Users/alice/Library/Preferences"));
  if (old != nullptr) {
    setenv("HOME", saved.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST_F(SpecialFoldersTest, TildeStandsForTheHomeFolderAtTheStartOnly) {
  const std::string home = homeFolder().POSIXPath();
  struct Case {
    const char* path;
    std::string expanded;
  };
  // Only a leading '~', alone or followed by '/', is expanded; '~name' and a '~' later in the path
  // stay as written.
  const Case cases[] = {
      {"~", home},
      {"~/", home + "/"},
      {"~/Library/Preferences/Varnolt Preferences", home + "/Library/Preferences/Varnolt Preferences"},
      {"~alice/Library", "~alice/Library"},
      {"/Library/~/x", "/Library/~/x"},
      {"Library/~", "Library/~"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(expandTilde(c.path), c.expanded) << c.path;

  setVolumeRoot("/");
  const char* old = std::getenv("HOME");
  const std::string saved = old != nullptr ? old : "";
  setenv("HOME", "/", 1);
  // With HOME set to '/', "~/Library" gives "/Library" rather than a doubled slash.
  EXPECT_EQ(expandTilde("~"), "/");
  EXPECT_EQ(expandTilde("~/Library"), "/Library");
  if (old != nullptr) {
    setenv("HOME", saved.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST(ApplicationFolderTest, ABundledProgramLivesInTheFolderThatHoldsItsBundle) {
  struct Case {
    const char* program;
    const char* folder;
  };
  // A program in X.app/Contents/MacOS belongs to the folder that holds X.app, and a nested bundle
  // gives its enclosing Resources folder. Without the full Contents/MacOS layout, or with a bundle
  // named only ".app", the program's own folder is returned.
  const Case cases[] = {
      {"/Applications/Varnolt 4.7.4.app/Contents/MacOS/Varnolt", "/Applications"},
      {"/Applications/Varnolt 4.7.4.app/Contents/Resources/VRN Schedule 4.7.4.app/Contents/MacOS/VRN "
       "Schedule",
       "/Applications/Varnolt 4.7.4.app/Contents/Resources"},
      {"/usr/local/bin/updprobe", "/usr/local/bin"},
      {"/x/Plain/Contents/MacOS/prog", "/x/Plain/Contents/MacOS"},
      {"/x/A.app/MacOS/prog", "/x/A.app/MacOS"},
      {"/x/.app/Contents/MacOS/prog", "/x/.app/Contents/MacOS"},
      {"/prog", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(applicationFolderOf(FolderItem(c.program)).POSIXPath(), c.folder) << c.program;
  }
  EXPECT_TRUE(applicationFolderOf(FolderItem()).isNull());

  const FolderItem self = runningProgram();
  // The test binary is not inside a bundle, so its application folder is its own parent folder.
  EXPECT_EQ(self.Name(), "platform_tests");
  EXPECT_EQ(applicationFolder(), self.Parent());
}

TEST(WholeFileTest, ReadFileReadsEveryByteOrNothing) {
  TempFolder folder;
  // A NUL and a high byte show that the bytes come back unchanged, with no text conversion.
  const std::string bytes("a\0b\xff\n", 5);
  const std::string path = folder.write("data", bytes);
  EXPECT_EQ(readFile(path), bytes);
  EXPECT_EQ(readFile(folder.write("empty", "")), "");
  EXPECT_EQ(readFile(folder.path("missing")), std::nullopt);
  // A folder cannot be read as a file.
  EXPECT_EQ(readFile(folder.path()), std::nullopt);
  // The second argument is a size limit: the 5-byte file fails at 4 and is read at 5.
  EXPECT_EQ(readFile(path, 4), std::nullopt);
  EXPECT_EQ(readFile(path, 5), bytes);
}

TEST(WholeFileTest, AtomicWriteCreatesAndReplacesLeavingNoTemporary) {
  TempFolder folder;
  const std::string path = folder.path("settings.plist");
  // A umask of 077 would strip the group and other bits from a new file, yet the result must still
  // be 0644.
  const mode_t oldMask = umask(077);
  EXPECT_TRUE(writeFileAtomically(path, "first"));
  umask(oldMask);
  EXPECT_EQ(readFile(path), "first");
  EXPECT_EQ(permissionsOf(path), 0644u) << "the mode is exact, not reduced by the umask";

  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  EXPECT_TRUE(writeFileAtomically(path, std::string(100000, 'x')));
  EXPECT_EQ(readFile(path), std::string(100000, 'x'));
  EXPECT_EQ(permissionsOf(path), 0640u) << "an existing file keeps its bits";

  // ExistingMode::Replace applies the given 0600 instead of keeping the file's 0640.
  EXPECT_TRUE(writeFileAtomically(path, "", 0600, ExistingMode::Replace));
  EXPECT_EQ(readFile(path), "");
  EXPECT_EQ(permissionsOf(path), 0600u);
  // After three writes only the target is in the folder, with no leftover temporary file.
  EXPECT_THAT(namesOf(FolderItem(folder.path()).children()), ElementsAre("settings.plist"));
}

TEST(WholeFileTest, AtomicWriteReplacesALinkNotItsTarget) {
  TempFolder folder;
  const std::string target = folder.write("target", "old");
  const std::string link = folder.path("link");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  // The link itself is replaced by a regular file, while its target keeps the old text.
  EXPECT_TRUE(writeFileAtomically(link, "new"));
  EXPECT_FALSE(FolderItem(link).isSymbolicLink());
  EXPECT_EQ(readFile(link), "new");
  EXPECT_EQ(readFile(target), "old");
}

TEST(WholeFileTest, AFailedAtomicWriteLeavesEverythingAsItWas) {
  TempFolder folder;
  folder.write("busy/inside", "keep");
  // A non-empty folder, a missing parent and the root all refuse the write, and no partial or
  // temporary file is left behind.
  EXPECT_FALSE(writeFileAtomically(folder.path("busy"), "replacement"));
  EXPECT_FALSE(writeFileAtomically(folder.path("missing/file"), "x"));
  EXPECT_FALSE(writeFileAtomically("/", "x"));
  EXPECT_THAT(namesOf(FolderItem(folder.path()).children()), ElementsAre("busy"));
  EXPECT_THAT(namesOf(FolderItem(folder.path("busy")).children()), ElementsAre("inside"));
}

TEST(WholeFileTest, AnAtomicWriteIntoAReadOnlyFolderLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempFolder folder;
  const std::string path = folder.write("locked/file", "old");
  // Mode 0555 forbids creating anything in the folder, so the write must fail and the old file
  // keep its content.
  ASSERT_EQ(chmod(folder.path("locked").c_str(), 0555), 0);
  EXPECT_FALSE(writeFileAtomically(path, "new"));
  EXPECT_EQ(readFile(path), "old");
  EXPECT_THAT(namesOf(FolderItem(folder.path("locked")).children()), ElementsAre("file"));
}

}  // namespace
}  // namespace platform
