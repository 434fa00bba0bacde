// ProgramUnderTest: starts one of the programs with --automation as a child
// process and talks to it a JSON line at a time, as a script would.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class ProgramUnderTest {
 public:
  /// Starts path with the arguments (--automation is added first).
  ProgramUnderTest(const std::string& path, const std::vector<std::string>& arguments);
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  /// Sends a request and returns its answer (an "ok": false answer, or an
  /// error object when the program does not answer within timeoutMs).
  nlohmann::json request(nlohmann::json request, int timeoutMs = 10000);
  /// Sends a raw line and reads one answer line.
  nlohmann::json rawRequest(const std::string& line, int timeoutMs = 10000);
  /// Closes the program's standard input and waits for it to end; returns
  /// its exit status, or -1 when it had to be killed.
  int finish(int timeoutMs = 10000);

 private:
  std::string readLine(int timeoutMs);
  pid_t pid_ = -1;
  int toProgram_ = -1;
  int fromProgram_ = -1;
  std::string buffer_;
  int nextId_ = 1;
};

}  // namespace testsupport
