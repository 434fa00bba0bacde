// SimTest: a fixture that makes simulated Mac OS X volumes with sim/vrnsim
// and runs commands inside their sandbox, the way a person or a program on
// the simulated Mac would.
//
// Every test gets volumes of its own, in a scratch folder removed after it.
// The stand-ins run at full speed (the volume's pace is 0). Where the sandbox
// cannot run (no user namespaces, no bubblewrap), the test is skipped with
// the reason.
#pragma once

#include "platform/EventLoop.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace simtest {

struct RunResult {
  std::string output;  // standard output and error, merged
  int status = 0;
};

/// The words as one /bin/sh command line.
inline std::string commandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const auto& word : words) {
    const std::string escaped = platform::shellEscape(word);
    EXPECT_FALSE(escaped.empty()) << "a word that a command line cannot hold: " << word;
    if (!line.empty()) line += ' ';
    line += escaped;
  }
  return line;
}

/// Runs a command line to its end; generous bound, since CI machines are slow.
inline RunResult runCommand(const std::string& line, int timeOutMs = 120000) {
  platform::Shell shell(platform::Shell::ModeSynchronous, timeOutMs);
  shell.Execute(line);
  return {shell.ReadAll(), shell.ErrorCode()};
}

/// Why the sandbox cannot run on this machine; empty when it can.
inline const std::string& sandboxProblem() {
  static const std::string problem = [] {
    const RunResult check = runCommand(commandLine({VRNSIM_PATH, "check"}));
    return check.status == 0 ? std::string() : check.output;
  }();
  return problem;
}

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sandboxProblem().empty())
      GTEST_SKIP() << "the simulated system cannot run here: " << sandboxProblem();
    platform::EventLoop::reset();
  }
  void TearDown() override { platform::EventLoop::reset(); }

  /// A new volume (host path) made with `vrnsim create` and these options;
  /// with programs, the build's Varnolt and uninstaller are installed.
  std::string makeVolume(const std::vector<std::string>& options = {}, bool programs = false) {
    const std::string volume = scratch_.path("volume" + std::to_string(++volumes_));
    std::vector<std::string> words{VRNSIM_PATH, "create", volume};
    words.insert(words.end(), options.begin(), options.end());
    if (programs) {
      words.insert(words.end(), {"--build", VARNOLT_BUILD_DIR});
    } else {
      words.emplace_back("--no-programs");
    }
    const RunResult created = runCommand(commandLine(words));
    EXPECT_EQ(created.status, 0) << created.output;
    scratch_.write("volume" + std::to_string(volumes_) + "/private/var/db/vrnsim/pace", "0\n");
    return volume;
  }

  /// Runs a /bin/sh script inside the volume's sandbox.
  static RunResult inside(const std::string& volume, const std::string& script) {
    return runCommand(commandLine({VRNSIM_PATH, "run", volume, "--", "/bin/sh", "-c", script}));
  }

  /// The vrnsim command line that runs a program inside the volume.
  static std::string insideLine(const std::string& volume, const std::vector<std::string>& program) {
    std::vector<std::string> words{VRNSIM_PATH, "run", volume, "--"};
    words.insert(words.end(), program.begin(), program.end());
    return commandLine(words);
  }

  /// A script for ProgramUnderTest that runs `vrnsim` with these words.
  /// ProgramUnderTest passes --automation first; the script drops it, so the
  /// words say where it goes ("run", VOLUME, "--", PROGRAM, "--automation").
  std::string automationLauncher(const std::vector<std::string>& command) {
    std::vector<std::string> words{VRNSIM_PATH};
    words.insert(words.end(), command.begin(), command.end());
    const std::string path = scratch_.write("launcher" + std::to_string(++launchers_),
                                            "#!/bin/sh\nshift\nexec " + commandLine(words) + " \"$@\"\n");
    chmod(path.c_str(), 0755);
    return path;
  }

  /// Writes a file at a Mac path of the volume; returns its host path.
  static std::string writeInVolume(const std::string& volume, const std::string& macPath,
                                   const std::string& bytes, mode_t mode = 0644) {
    const std::string path = volume + macPath;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    chmod(path.c_str(), mode);
    return path;
  }

  static std::string readInVolume(const std::string& volume, const std::string& macPath) {
    return platform::readFile(volume + macPath).value_or("<unreadable>");
  }

  static bool waitFor(const std::function<bool()>& done, int ms = 60000) {
    return platform::EventLoop::current().runUntil(done, ms);
  }

  platform::testing::TempFolder scratch_;

 private:
  int volumes_ = 0;
  int launchers_ = 0;
};

/// An interactive session on a pseudo-terminal that collects everything the
/// process writes.
class TerminalSession {
 public:
  explicit TerminalSession(const std::string& line) {
    shell_.DataAvailable = [this] { output_ += shell_.ReadAll(); };
    shell_.Completed = [this] { ended_ = true; };
    shell_.Execute(line);
  }
  /// Waits until the output holds text after position from; true when it does.
  bool waitForText(const std::string& text, std::size_t from = 0) {
    return platform::EventLoop::current().runUntil(
        [&] { return output_.size() > from && output_.find(text, from) != std::string::npos; }, 60000);
  }
  bool waitForEnd() {
    return platform::EventLoop::current().runUntil([&] { return ended_; }, 60000);
  }
  void writeLine(const std::string& text) { shell_.WriteLine(text); }
  [[nodiscard]] const std::string& output() const { return output_; }

 private:
  platform::Shell shell_{platform::Shell::ModeInteractive};
  std::string output_;
  bool ended_ = false;
};

}  // namespace simtest
