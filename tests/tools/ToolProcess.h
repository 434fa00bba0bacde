// Running the delivered tools, and Python's property-list reader, as child
// processes for the tools' tests.
#pragma once

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace toolstest {

struct ProcessResult {
  int exitCode = -1;  // -1 when the process did not end normally
  std::string out;
  std::string err;
};

inline std::string readAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, count);
  return text;
}

/// Runs program with the arguments and the current environment, each
/// "NAME=value" of settings replacing or adding that variable, and waits
/// for it.
inline ProcessResult runProcessWith(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& settings) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view current = *entry;
    const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& setting) {
      const std::size_t equals = setting.find('=');
      return current.substr(0, current.find('=')) == std::string_view(setting).substr(0, equals);
    });
    if (!replaced) environment.emplace_back(current);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  ProcessResult result;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) {
    ADD_FAILURE() << "no temporary files for the output of " << program;
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "cannot run " << program;
  } else if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  }
  result.out = readAll(out);
  result.err = readAll(err);
  std::fclose(out);
  std::fclose(err);
  return result;
}

/// Runs program with the arguments and the current environment, HOME set to
/// home when home is not empty, and waits for it.
inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                                const std::string& home = {}) {
  if (home.empty()) return runProcessWith(program, arguments, {});
  return runProcessWith(program, arguments, {"HOME=" + home});
}

/// The property list in file as Python's plistlib reads it, as JSON; null
/// (with a test failure) when plistlib cannot read it.
inline nlohmann::json readWithPlistlib(const std::string& file) {
  const ProcessResult python = runProcess(PYTHON3_PATH, {PLISTCHECK_SCRIPT, "dump", file});
  if (python.exitCode != 0) {
    ADD_FAILURE() << "plistlib cannot read " << file << ":\n" << python.err;
    return nullptr;
  }
  return nlohmann::json::parse(python.out, nullptr, false);
}

}  // namespace toolstest
