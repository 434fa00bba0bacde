/*
 * Starts a program as a child process, with "--automation" first among its options and its
 * standard input and output on pipes, then exchanges one JSON line per request. readLine keeps any
 * bytes read past a newline in buffer_ for the next call. request stamps each message with an
 * increasing id and turns an answer carrying a different id into an error. finish closes the
 * program's input and waits for it to exit; the destructor kills and reaps any child that is still
 * running.
 */
#include "tests/support/ProgramUnderTest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace testsupport {

namespace {
long long monotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // For example, 5 s and 250000000 ns give 5250 ms. The monotonic clock keeps the deadlines
  // unaffected by changes to the wall clock.
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

ProgramUnderTest::ProgramUnderTest(const std::string& path, const std::vector<std::string>& arguments) {
  int in[2];
  int out[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child. The dup2 actions give the child
  // standard input and output without that flag.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // The program path is argv[0], and "--automation" always comes before the caller's arguments.
  std::vector<std::string> words{path, "--automation"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The data() pointers stay valid because words is not changed again before the spawn.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int failed = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  // The child's ends were closed just above. Without that, reads would never see end of file, and
  // closing toProgram_ would not end the program's input.
  toProgram_ = in[1];
  fromProgram_ = out[0];
  if (failed != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + path);
  }
}

ProgramUnderTest::~ProgramUnderTest() {
  // pid_ is -1 once finish has reaped the child. Otherwise the child is killed and waited for, so
  // no zombie is left.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (toProgram_ >= 0) ::close(toProgram_);
  if (fromProgram_ >= 0) ::close(fromProgram_);
}

// Returns one line without its newline. It returns an empty string on timeout, end of file or a
// read error, so an empty answer line looks the same as no answer.
std::string ProgramUnderTest::readLine(int timeoutMs) {
  const long long deadline = monotonicMs() + timeoutMs;
  for (;;) {
    const auto end = buffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    const long long left = deadline - monotonicMs();
    if (left <= 0) return {};
    pollfd fd{fromProgram_, POLLIN, 0};
    // A poll timeout or error loops back, and the deadline check at the top decides whether to
    // return.
    if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[65536];
    const ssize_t n = ::read(fromProgram_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // n == 0 means the program closed its output.
    if (n <= 0) return {};
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

nlohmann::json ProgramUnderTest::rawRequest(const std::string& line, int timeoutMs) {
  const std::string out = line + "\n";
  if (::write(toProgram_, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
    return {{"ok", false}, {"error", "test: cannot write to the program"}};
  }
  const std::string answer = readLine(timeoutMs);
  if (answer.empty()) return {{"ok", false}, {"error", "test: no answer"}};
  // With exceptions off, malformed JSON gives nlohmann's discarded value instead of throwing.
  return nlohmann::json::parse(answer, nullptr, false);
}

nlohmann::json ProgramUnderTest::request(nlohmann::json request, int timeoutMs) {
  const int id = nextId_++;
  request["id"] = id;
  nlohmann::json answer = rawRequest(request.dump(), timeoutMs);
  // Only an answer whose id differs is rejected. If id 3 was sent and the answer carries id 2, an
  // error is returned. An answer with no id is passed through.
  if (answer.is_object() && answer.value("id", -1) != id && answer.contains("id")) {
    return {{"ok", false}, {"error", "test: answer to another request: " + answer.dump()}};
  }
  return answer;
}

int ProgramUnderTest::finish(int timeoutMs) {
  // Closing the program's input is its signal to end. The -1 keeps the destructor from closing the
  // descriptor again.
  if (toProgram_ >= 0) ::close(toProgram_);
  toProgram_ = -1;
  const long long deadline = monotonicMs() + timeoutMs;
  int status = 0;
  while (monotonicMs() < deadline) {
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // A signal death maps to 128 plus the signal number: SIGKILL, 9, gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::usleep(10000);
  }
  // On timeout, pid_ is still set, so the destructor kills the program.
  return -1;
}

}  // namespace testsupport
