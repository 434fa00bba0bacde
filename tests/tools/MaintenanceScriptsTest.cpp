// The maintenance scripts as the bundle holds them, run on a system tree in
// a temporary folder (VRN_ROOT): their reports in order, the one end marker
// as the last report, the housekeeping they do, and nothing changed outside
// the tree, not even through the symbolic links planted in it.
#include "platform/Files.h"
#include "platform/testing/TempFolder.h"
#include "tests/tools/ToolProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::testing::permissionsOf;
using platform::testing::TempFolder;
using toolstest::ProcessResult;

// The last non-empty line the daily script prints.
const std::string kDailyEnd = "-- End of daily output --";

// The scripts read ProductVersion from this file under VRN_ROOT to choose branches, as the marker
// test shows.
std::string systemVersionPlist(const std::string& version) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n"
         "\t<key>ProductBuildVersion</key>\n\t<string>8S165</string>\n"
         "\t<key>ProductName</key>\n\t<string>Mac OS X</string>\n"
         "\t<key>ProductVersion</key>\n\t<string>" +
         version + "</string>\n</dict>\n</plist>\n";
}

// Sets when a file (or a link itself) was last read and changed.
void age(const std::string& path, int days) {
  // The cast comes before the multiply, so many days cannot overflow int. For example, 200 days is
  // 17,280,000 seconds back, and both the access and modification times are set to that value.
  const timespec when{std::time(nullptr) - static_cast<std::time_t>(days) * 86400, 0};
  const timespec times[2] = {when, when};
  // AT_SYMLINK_NOFOLLOW ages a link itself and leaves its target alone. On failure, ASSERT leaves
  // only this function.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A missing file reads as "<missing>", so it never compares equal to an empty one.
std::string contents(const std::string& path) { return platform::readFile(path).value_or("<missing>"); }

// -dc writes the decompressed bytes to stdout and leaves the file in place. A failure is
// non-fatal, and the returned text is still compared.
std::string gunzip(const std::string& path) {
  const ProcessResult result = toolstest::runProcess("/bin/gzip", {"-dc", path});
  EXPECT_EQ(result.exitCode, 0) << path << ": " << result.err;
  return result.out;
}

bool exists(const std::string& path) {
  std::error_code ignored;
  // symlink_status makes a dangling link count as existing. The error code turns a missing path
  // into false instead of an exception.
  return fs::exists(fs::symlink_status(path, ignored));
}

// Splits on LF. A final piece without a newline is kept, a trailing newline adds no empty element,
// and empty lines inside the text stay.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    result.push_back(text.substr(at, end - at));
  if (at < text.size()) result.push_back(text.substr(at));
  return result;
}

// What a script reports, apart from the tools' own output: its headings,
// the rotation line, the rwho line and the end line.
std::vector<std::string> reports(const std::string& output) {
  static const std::set<std::string> headings = {"Removing old log files:",
                                                 "Removing scratch and junk files:",
                                                 "Checking subsystem status:",
                                                 "disks:",
                                                 "mail:",
                                                 "network:",
                                                 "Cleaning web server log files:",
                                                 "Rebuilding locate database:",
                                                 "Rebuilding whatis database:",
                                                 "Doing login accounting:"};
  std::vector<std::string> found;
  for (const std::string& line : lines(output)) {
    if (headings.contains(line) || line.starts_with("Rotating log files:") || line.starts_with("ruptime:") ||
        line.starts_with("-- End of "))
      found.push_back(line);
  }
  return found;
}

// The output's lines that are not empty.
std::vector<std::string> printedLines(const std::string& output) {
  std::vector<std::string> result = lines(output);
  result.erase(std::remove(result.begin(), result.end(), ""), result.end());
  return result;
}

// Every entry below folder with its kind, mode, times and contents (link
// targets for links), to tell whether anything changed.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    struct stat info {};
    lstat(path.c_str(), &info);
    std::string state = std::to_string(info.st_mode) + " " + std::to_string(info.st_mtime) + " " +
                        std::to_string(info.st_size);
    if (S_ISLNK(info.st_mode)) state += " -> " + fs::read_symlink(entry.path()).string();
    if (S_ISREG(info.st_mode)) state += " " + contents(path);
    entries[path] = state;
  }
  return entries;
}

// Each test gets a fresh tree under root/ and an outside/ folder reached only through links in
// that tree. TearDown fails the test if anything under outside/ differs from before the run.
class MaintenanceScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Outside files shaped like things the scripts act on: an old file, a log, and an old rotated
    // log. If the scripts followed the links, these would be deleted or rotated.
    box_.write("outside/old-file", "outside the system\n");
    box_.write("outside/ipfw.log", "a log outside the system\n");
    box_.write("outside/archive/old.log.3.gz", "an old log outside the system\n");
    age(box_.path("outside/old-file"), 200);
    age(box_.path("outside/archive/old.log.3.gz"), 200);

    setSystemVersion("10.4.11");
    for (const char* folder : {"root/var/log", "root/tmp", "root/var/tmp", "root/var/db"})
      box_.makeFolder(folder);
    fs::create_symlink(box_.path("outside/ipfw.log"), root("var/log/ipfw.log"));
    fs::create_symlink(box_.path("outside/archive"), root("var/log/archive"));
    fs::create_symlink(box_.path("outside/old-file"), root("tmp/old-link"));
    // The link is aged 5 days so the daily scratch cleanup removes it; the target must survive,
    // which TearDown checks.
    age(root("tmp/old-link"), 5);
    // Taken after the links exist; the links themselves are under root/, so only outside/ is
    // recorded.
    outsideBefore_ = snapshot(box_.path("outside"));
  }

  void TearDown() override {
    EXPECT_EQ(snapshot(box_.path("outside")), outsideBefore_) << "something outside the system changed";
  }

  [[nodiscard]] std::string root(const std::string& relative = {}) const {
    return relative.empty() ? box_.path("root") : box_.path("root/" + relative);
  }
  // A daysOld of 0 leaves the file's current time.
  std::string write(const std::string& relative, const std::string& bytes, int daysOld = 0) {
    const std::string path = box_.write("root/" + relative, bytes);
    if (daysOld > 0) age(path, daysOld);
    return path;
  }
  void setSystemVersion(const std::string& version) {
    write("System/Library/CoreServices/SystemVersion.plist", systemVersionPlist(version));
  }
  // A log and KEEP older generations, LOG.N.gz holding "generation N".
  void writeLogWithGenerations(const std::string& log, const std::string& text, int keep) {
    write("var/log/" + log, text);
    for (int generation = 0; generation < keep; ++generation)
      write("var/log/" + log + "." + std::to_string(generation) + ".gz",
            "generation " + std::to_string(generation));
  }
  // The log was rotated into LOG.0.gz and emptied in place, and the
  // generations moved up one, the oldest of KEEP dropped.
  void expectRotated(const std::string& log, const std::string& text, int keep) {
    const std::string file = root("var/log/" + log);
    EXPECT_EQ(contents(file), "") << log;
    EXPECT_EQ(gunzip(file + ".0.gz"), text) << log;
    for (int generation = 1; generation < keep; ++generation)
      EXPECT_EQ(contents(file + "." + std::to_string(generation) + ".gz"),
                "generation " + std::to_string(generation - 1))
          << log;
    EXPECT_FALSE(exists(file + "." + std::to_string(keep) + ".gz")) << log;
    EXPECT_FALSE(exists(file + ".0")) << log;
  }

  ProcessResult run(const std::string& script) {
    // Runs the installed copy with no arguments and VRN_ROOT pointing at the tree.
    return toolstest::runProcessWith(std::string(RESOURCES_DIR) + "/" + script, {}, {"VRN_ROOT=" + root()});
  }

  TempFolder box_;
  std::map<std::string, std::string> outsideBefore_;
};

TEST_F(MaintenanceScriptsTest, DailyCleansRotatesAndEndsWithTheRwhoMarker) {
  writeLogWithGenerations("system.log", "Nov 14 09:30:00 mac kernel: first line\n", 8);
  // The rotated, emptied log must keep this mode, as checked below.
  chmod(root("var/log/system.log").c_str(), 0640);
  // 100 days old is removed and 30 days old is kept, which brackets the script's age limit for old
  // logs.
  write("var/log/ftp.log.4.gz", "older than 90 days", 100);
  write("var/log/mail.log.4.gz", "a month old", 30);
  write("var/log/httpd/access_log.1", "web log", 30);
  write("tmp/old", "scratch", 5);
  write("tmp/new", "scratch");
  // The X lock and socket folder survive even at 5 days old, while plain scratch files and an
  // empty folder of the same age go. The 2-day file in var/tmp stays.
  write("tmp/.X0-lock", "lock", 5);
  write("tmp/.X11-unix/X0", "socket folder", 5);
  write("var/tmp/old", "scratch", 5);
  write("var/tmp/two-days", "scratch", 2);
  box_.makeFolder("root/tmp/old-empty");
  age(root("tmp/old-empty"), 5);

  const ProcessResult result = run("daily");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(reports(result.out),
            (std::vector<std::string>{
                "Removing old log files:", "Removing scratch and junk files:", "Checking subsystem status:",
                "disks:", "mail:", "network:", "Rotating log files: system.log",
                "ruptime: no hosts in /var/rwho.", kDailyEnd}))
      << result.out;
  const std::vector<std::string> printed = printedLines(result.out);
  ASSERT_GE(printed.size(), 2U);
  // The rwho line must be the last report before the end line, with no tool output after it.
  EXPECT_EQ(printed[printed.size() - 2], "ruptime: no hosts in /var/rwho.")
      << "the marker is the last report";

  expectRotated("system.log", "Nov 14 09:30:00 mac kernel: first line\n", 8);
  EXPECT_EQ(permissionsOf(root("var/log/system.log")), 0640U);
  EXPECT_FALSE(exists(root("var/log/ftp.log.4.gz")));
  EXPECT_TRUE(exists(root("var/log/mail.log.4.gz")));
  EXPECT_TRUE(exists(root("var/log/httpd/access_log.1")))
      << "web server logs are cleaned on 10.2 and 10.3 only";

  for (const char* removed : {"tmp/old", "tmp/old-link", "tmp/old-empty", "var/tmp/old"})
    EXPECT_FALSE(exists(root(removed))) << removed;
  for (const char* kept : {"tmp/new", "tmp/.X0-lock", "tmp/.X11-unix/X0", "var/tmp/two-days"})
    EXPECT_TRUE(exists(root(kept))) << kept;
  // The linked log is left as a link and not replaced by a regular file.
  EXPECT_TRUE(fs::is_symlink(root("var/log/ipfw.log")));
}

// Versions 10.2 and 10.3 take the web-log branch; 10.4, 10.1 and a missing version file take the
// rwho branch. Either way exactly one of the two lines is printed, between the rotation line and
// the end line.
TEST_F(MaintenanceScriptsTest, DailyPrintsExactlyOneMarkerChosenByTheSystemVersion) {
  struct Case {
    std::string version;  // empty: no SystemVersion.plist
    std::string marker;
  };
  const std::vector<Case> cases = {
      {"10.2.8", "Cleaning web server log files:"},  {"10.3", "Cleaning web server log files:"},
      {"10.3.9", "Cleaning web server log files:"},  {"10.4.11", "ruptime: no hosts in /var/rwho."},
      {"10.1.5", "ruptime: no hosts in /var/rwho."}, {"", "ruptime: no hosts in /var/rwho."},
  };
  for (const Case& c : cases) {
    if (c.version.empty()) {
      fs::remove(root("System/Library/CoreServices/SystemVersion.plist"));
    } else {
      setSystemVersion(c.version);
    }
    // Rewritten on every pass, so each run has a log to rotate. Other state, such as earlier
    // generations, carries over between cases.
    write("var/log/system.log", "a line\n");
    write("var/log/httpd/access_log", "today's web log");
    write("var/log/httpd/access_log.1", "last month's web log", 30);
    // A one-day-old rotated web log stays even in the cleaning branch, while the 30-day-old one
    // goes only there.
    write("var/log/httpd/error_log.1", "yesterday's web log", 1);

    const ProcessResult result = run("daily");
    const std::vector<std::string> printed = printedLines(result.out);
    ASSERT_GE(printed.size(), 3U) << c.version;
    EXPECT_EQ(printed[printed.size() - 3], "Rotating log files: system.log") << c.version;
    EXPECT_EQ(printed[printed.size() - 2], c.marker) << c.version;
    EXPECT_EQ(printed.back(), kDailyEnd) << c.version;
    // Counts lines that contain either marker anywhere, so a second marker inside other output is
    // caught too.
    const auto markers = std::count_if(printed.begin(), printed.end(), [](const std::string& line) {
      return line.find("ruptime:") != std::string::npos ||
             line.find("Cleaning web server log files:") != std::string::npos;
    });
    EXPECT_EQ(markers, 1) << c.version << ":\n" << result.out;

    const bool cleansWebLogs = c.marker.starts_with("Cleaning");
    EXPECT_EQ(exists(root("var/log/httpd/access_log.1")), !cleansWebLogs) << c.version;
    EXPECT_TRUE(exists(root("var/log/httpd/access_log"))) << c.version;
    EXPECT_TRUE(exists(root("var/log/httpd/error_log.1"))) << c.version;
  }
}

TEST_F(MaintenanceScriptsTest, WeeklyRebuildsWhatisAndRotatesItsLogsLast) {
  writeLogWithGenerations("mail.log", "mail\n", 5);
  write("var/log/secure.log", "secure\n");
  // One man-style page, one mdoc page, a page that is gzipped below, and a page in a language
  // subfolder. The expected whatis lists ls only once, so the fr copy must not add a line.
  write("usr/share/man/man1/ls.1",
        ".TH LS 1 \"March 2023\" \"GNU coreutils 9.1\" \"User Commands\"\n.SH NAME\n"
        "ls \\- list directory contents\n.SH SYNOPSIS\n.B ls\n");
  write("usr/share/man/man8/ping.8",
        ".Dd May 25, 2004\n.Dt PING 8\n.Os\n.Sh NAME\n.Nm ping\n"
        ".Nd send ICMP ECHO_REQUEST packets to network hosts\n.Sh SYNOPSIS\n.Nm\n");
  const std::string tar = write("usr/share/man/man1/tar.1",
                                ".TH TAR 1\n.SH NAME\n\\fBtar\\fR, \\fBgtar\\fR \\- an archiving utility\n");
  // gzip replaces tar.1 with tar.1.gz, so the whatis line for tar must come from a compressed
  // page.
  ASSERT_EQ(toolstest::runProcess("/bin/gzip", {tar}).exitCode, 0);
  write("usr/share/man/fr/man1/ls.1", ".TH LS 1\n.SH NOM\nls \\- afficher le contenu\n");

  const ProcessResult result = run("weekly");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(
      reports(result.out),
      (std::vector<std::string>{"Rebuilding locate database:", "Rebuilding whatis database:",
                                "Rotating log files: mail.log secure.log", "-- End of weekly output --"}))
      << result.out;
  const std::vector<std::string> printed = printedLines(result.out);
  ASSERT_GE(printed.size(), 2U);
  EXPECT_EQ(printed[printed.size() - 2], "Rotating log files: mail.log secure.log");

  // Lines appear in name order, and the tar line keeps both names from its NAME section.
  EXPECT_EQ(contents(root("var/db/whatis")),
            "ls(1) - list directory contents\n"
            "ping(8) - send ICMP ECHO_REQUEST packets to network hosts\n"
            "tar, gtar(1) - an archiving utility\n");
  EXPECT_EQ(permissionsOf(root("var/db/whatis")), 0644U);
  expectRotated("mail.log", "mail\n", 5);
  EXPECT_EQ(gunzip(root("var/log/secure.log.0.gz")), "secure\n");
  // Rotation skips a log that is a symbolic link, so the target outside the tree is never read or
  // emptied.
  EXPECT_TRUE(fs::is_symlink(root("var/log/ipfw.log"))) << "a linked log is not rotated";
  EXPECT_FALSE(exists(root("var/log/ipfw.log.0.gz")));
}

TEST_F(MaintenanceScriptsTest, MonthlyRotatesWtmpAndTheInstallLogLast) {
  // Built with an explicit length of 12 because the bytes contain a NUL; the rotated copy must
  // keep every byte.
  const std::string wtmp("\x07\x00\x00\x00\x01\x02ttyp1\x00\xff", 12);
  write("var/log/wtmp", wtmp);
  writeLogWithGenerations("install.log", "Installer: Varnolt 4.7.4\n", 4);

  const ProcessResult result = run("monthly");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(reports(result.out),
            (std::vector<std::string>{"Doing login accounting:", "Rotating log files: wtmp install.log",
                                      "-- End of monthly output --"}))
      << result.out;
  // Nothing is printed besides the three reports, since no accounting output appears.
  EXPECT_EQ(printedLines(result.out),
            (std::vector<std::string>{"Doing login accounting:", "Rotating log files: wtmp install.log",
                                      "-- End of monthly output --"}))
      << "without ac there is nothing to account";
  EXPECT_EQ(gunzip(root("var/log/wtmp.0.gz")), wtmp);
  EXPECT_EQ(contents(root("var/log/wtmp")), "");
  expectRotated("install.log", "Installer: Varnolt 4.7.4\n", 4);
}

TEST_F(MaintenanceScriptsTest, WithoutTheRightsTheToolsComplainAndTheScriptStillEnds) {
  // As root the script is run as nobody; otherwise the tree is made
  // read-only. Either way the log cannot be rotated.
  const bool asRoot = geteuid() == 0;
  // As root the test needs setpriv to drop to uid and gid 65534; without it the test is skipped.
  if (asRoot && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as nobody";
  write("var/log/system.log", "a line\n");
  write("tmp/old", "scratch", 5);
  // The script is copied outside root/ and run through /bin/sh, so it needs no execute bit and
  // stays readable after the tree's modes change.
  const std::string script = box_.write("daily", contents(std::string(SCRIPTS_SOURCE_DIR) + "/daily"));
  chmod(root("var/log/system.log").c_str(), 0600);
  if (asRoot) {
    // As root, directories become 0755: nobody can walk and read them but not create, rename or
    // delete. The 0600 log is then unreadable to nobody.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(box_.path()))
      if (entry.is_directory() && !entry.is_symlink()) chmod(entry.path().c_str(), 0755);
    chmod(box_.path().c_str(), 0755);
  } else {
    // Without root, mode 0 on the log and read-only var/log and tmp block rotation and cleanup for
    // the owner too.
    chmod(root("var/log/system.log").c_str(), 0);
    chmod(root("var/log").c_str(), 0555);
    chmod(root("tmp").c_str(), 0555);
  }

  const std::vector<std::string> command =
      asRoot ? std::vector<std::string>{"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                        "/bin/sh",       script}
             : std::vector<std::string>{script};
  const ProcessResult result =
      toolstest::runProcessWith(asRoot ? "/usr/bin/setpriv" : "/bin/sh", command, {"VRN_ROOT=" + root()});
  // Write access is restored before any ASSERT can return, so the temporary folder can still be
  // removed.
  chmod(root("var/log").c_str(), 0755);
  chmod(root("tmp").c_str(), 0755);
  EXPECT_EQ(result.exitCode, 0);
  // The tools report the denial on stderr, yet the script still exits 0 and reaches its end line.
  EXPECT_NE(result.err.find("Permission denied"), std::string::npos) << result.err;
  const std::vector<std::string> printed = printedLines(result.out);
  ASSERT_GE(printed.size(), 2U);
  EXPECT_EQ(printed[printed.size() - 2], "ruptime: no hosts in /var/rwho.");
  EXPECT_EQ(printed.back(), kDailyEnd);
  // Read access is restored first, since the non-root branch set the log's mode to 0.
  chmod(root("var/log/system.log").c_str(), 0600);
  EXPECT_EQ(contents(root("var/log/system.log")), "a line\n");
  EXPECT_TRUE(exists(root("tmp/old")));
}

// For each script: sh -n parses it without running it, the source starts with the sh shebang, the
// installed copy matches the source byte for byte, and all three execute bits are set.
TEST(MaintenanceScriptFilesTest, AreValidShellScriptsInstalledExecutable) {
  for (const std::string name : {"daily", "weekly", "monthly"}) {
    const std::string source = std::string(SCRIPTS_SOURCE_DIR) + "/" + name;
    const std::string installed = std::string(RESOURCES_DIR) + "/" + name;
    const ProcessResult syntax = toolstest::runProcess("/bin/sh", {"-n", source});
    EXPECT_EQ(syntax.exitCode, 0) << name << ": " << syntax.err;
    const std::string text = contents(source);
    EXPECT_TRUE(text.starts_with("#!/bin/sh\n")) << name;
    EXPECT_EQ(contents(installed), text) << name;
    EXPECT_EQ(permissionsOf(installed) & 0111, 0111U) << name;
  }
}

}  // namespace
