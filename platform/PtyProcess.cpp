#include "platform/PtyProcess.h"

#include "platform/Clock.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// Per read event; a process writing faster than that waits for the next round.
constexpr std::size_t kBurstLimit = 256 * 1024;
// After the process ended: what its terminal may still hold, plus a bound on
// what a background writer can add meanwhile.
constexpr std::size_t kFinalDrainLimit = 8 * 1024 * 1024;
constexpr int kExitCheckMs = 10;

bool& pidfdEnabled() {
  static bool enabled = true;
  return enabled;
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

bool setNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The child moves its ends onto 0, 1 and 2; an end that already sits there
// (a program started with a standard descriptor closed) would be overwritten.
bool moveAboveStandardDescriptors(Fd& fd) {
  if (fd.get() > STDERR_FILENO) return true;
  const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) return false;
  fd.reset(moved);
  return true;
}

// Everything the child needs, made before fork: between fork and exec only
// async-signal-safe calls are allowed, so no allocation happens there.
struct ExecImage {
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::vector<char*> argv;
  std::vector<char*> envp;
  sigset_t noSignals{};
  int descriptorLimit = 1024;
};

ExecImage prepareExec(const std::string& commandLine) {
  ExecImage image;
  image.arguments = {"/bin/sh", "-c", commandLine};
  bool hasTerm = false;
  for (char** entry = environ; entry && *entry; ++entry) {
    image.environment.emplace_back(*entry);
    if (std::strncmp(*entry, "TERM=", 5) == 0) hasTerm = true;
  }
  if (!hasTerm) image.environment.emplace_back("TERM=dumb");
  // Pointers are taken only once the strings no longer move.
  for (std::string& argument : image.arguments) image.argv.push_back(argument.data());
  image.argv.push_back(nullptr);
  for (std::string& variable : image.environment) image.envp.push_back(variable.data());
  image.envp.push_back(nullptr);
  sigemptyset(&image.noSignals);
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    image.descriptorLimit = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
  }
  return image;
}

[[noreturn]] void execChild(const ExecImage& image, int input, int output, int error,
                            bool controllingTerminal) {
  // Ignored signals and the signal mask survive exec; the command must start
  // with the defaults, whatever this program does with SIGPIPE or SIGCHLD.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &byDefault, nullptr);
  }
  ::sigprocmask(SIG_SETMASK, &image.noSignals, nullptr);
  if (::setsid() < 0) ::_exit(127);
  if (controllingTerminal && ::ioctl(input, TIOCSCTTY, 0) < 0) ::_exit(127);
  if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
      ::dup2(error, STDERR_FILENO) < 0) {
    ::_exit(127);
  }
  if (::close_range(STDERR_FILENO + 1, ~0U, 0) != 0) {
    for (int fd = STDERR_FILENO + 1; fd < image.descriptorLimit; ++fd) ::close(fd);
  }
  ::execve(image.argv[0], image.argv.data(), image.envp.data());
  ::_exit(127);
}

pid_t spawn(const ExecImage& image, int input, int output, int error, bool controllingTerminal) {
  const pid_t pid = ::fork();
  if (pid == 0) execChild(image, input, output, error, controllingTerminal);
  return pid;
}

int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  if (!pidfdEnabled()) return -1;
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

bool openTerminal(Fd& master, Fd& slave) {
  master.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master.valid()) return false;
  if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return false;
  // The peer ioctl needs no path, so it works whatever /dev/pts is mounted on.
  slave.reset(::ioctl(master.get(), TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave.valid()) {
    char name[128];
    if (::ptsname_r(master.get(), name, sizeof name) != 0) return false;
    slave.reset(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!slave.valid()) return false;
  }
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  ::ioctl(slave.get(), TIOCSWINSZ, &size);
  return setNonBlocking(master.get());
}

int statusValue(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

/// Reaps pid if it has ended: true and its status value, or false while it runs.
bool reapIfEnded(pid_t pid, int& status) {
  int waitStatus = 0;
  pid_t reaped;
  do {
    reaped = ::waitpid(pid, &waitStatus, WNOHANG);
  } while (reaped < 0 && errno == EINTR);
  if (reaped == 0) return false;
  // ECHILD: someone else reaped it (SIGCHLD ignored, or a foreign waitpid(-1)).
  status = reaped == pid ? statusValue(waitStatus) : -1;
  return true;
}

void reap(pid_t pid) {
  int waitStatus = 0;
  while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
  }
}

/// The session id of a live process from /proc/<pid>/stat, or 0 (gone, a
/// zombie that no signal can reach, or unreadable).
pid_t liveSessionOf(const char* pidName) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%s/stat", pidName);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[512];
  ssize_t size;
  do {
    size = ::read(fd, text, sizeof text - 1);
  } while (size < 0 && errno == EINTR);
  ::close(fd);
  if (size <= 0) return 0;
  text[size] = '\0';
  // The command name may hold spaces and parentheses: fields resume after the last ')'.
  const char* fields = std::strrchr(text, ')');
  if (!fields) return 0;
  char state = 0;
  int parent = 0;
  int group = 0;
  int session = 0;
  if (std::sscanf(fields + 1, " %c %d %d %d", &state, &parent, &group, &session) != 4) return 0;
  if (state == 'Z' || state == 'X' || state == 'x') return 0;
  return session;
}

/// Kills every live process of the session; returns how many were new.
int killSessionMembers(pid_t session, std::vector<pid_t>& signalled) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  int killed = 0;
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    if (liveSessionOf(entry->d_name) != session) continue;
    const pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
    if (std::find(signalled.begin(), signalled.end(), pid) != signalled.end()) continue;
    ::kill(pid, SIGKILL);
    signalled.push_back(pid);
    ++killed;
  }
  ::closedir(proc);
  return killed;
}

/// Ends leader's session: its group at once, then every process the session
/// still holds, until a search of /proc finds no process it had not signalled.
/// A killed process cannot fork any more, so this ends after a few passes.
void endSession(pid_t leader) {
  ::kill(-leader, SIGKILL);
  ::kill(leader, SIGKILL);
  std::vector<pid_t> signalled{leader};
  for (int pass = 0; pass < 16; ++pass) {
    if (killSessionMembers(leader, signalled) == 0) break;
  }
}

enum class ReadEnd { Limit, Drained, Ended };

/// Appends what fd has to out, up to limit bytes more. Ended: a zero read or
/// an error such as EIO, which a terminal gives once its other side is closed.
ReadEnd readAvailable(int fd, std::string& out, std::size_t limit) {
  char buffer[64 * 1024];
  std::size_t total = 0;
  while (total < limit) {
    const ssize_t size = ::read(fd, buffer, std::min(sizeof buffer, limit - total));
    if (size > 0) {
      out.append(buffer, static_cast<std::size_t>(size));
      total += static_cast<std::size_t>(size);
      continue;
    }
    if (size == 0) return ReadEnd::Ended;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadEnd::Drained;
    return ReadEnd::Ended;
  }
  return ReadEnd::Limit;
}

}  // namespace

struct PtyProcess::Child {
  pid_t pid = 0;
  Fd pidfd;
  Fd channel;  // terminal master or socket; invalid once the output ended
  bool socket = false;
  EventLoop::Id channelWatch = 0;
  EventLoop::Id exitWatch = 0;
  EventLoop::Id exitCheck = 0;
  std::string input;
};

void PtyProcess::setPidfdEnabled(bool enabled) { pidfdEnabled() = enabled; }

PtyProcess::PtyProcess() = default;
PtyProcess::~PtyProcess() { stop(); }

int PtyProcess::processId() const { return child_ ? child_->pid : 0; }

bool PtyProcess::start(const std::string& commandLine, int mode) {
  stop();
  const ExecImage image = prepareExec(commandLine);
  auto child = std::make_unique<Child>();
  Fd childEnd;
  if (mode == Shell::ModeAsynchronous) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    child->channel.reset(ends[0]);
    childEnd.reset(ends[1]);
    child->socket = true;
    if (!setNonBlocking(child->channel.get())) return false;
  } else if (!openTerminal(child->channel, childEnd)) {
    return false;
  }
  if (!moveAboveStandardDescriptors(childEnd)) return false;

  const bool terminal = !child->socket;
  child->pid = spawn(image, childEnd.get(), childEnd.get(), childEnd.get(), terminal);
  if (child->pid < 0) return false;
  // From here on the child alone holds its end, so its end of output is seen.
  childEnd.reset();
  child->pidfd.reset(openPidfd(child->pid));
  child_ = std::move(child);
  watchChild();
  return true;
}

void PtyProcess::watchChild() {
  EventLoop& loop = EventLoop::current();
  Child& child = *child_;
  child.channelWatch =
      loop.watch(child.channel.get(), POLLIN, [this](short revents) { channelReady(revents); });
  if (child.pidfd.valid()) {
    child.exitWatch = loop.watch(child.pidfd.get(), POLLIN, [this](short) { childMayHaveExited(); });
    return;
  }
  armExitCheck();
}

void PtyProcess::armExitCheck() {
  EventLoop& loop = EventLoop::current();
  child_->exitCheck = loop.schedule(loop.nowMs() + kExitCheckMs, [this] {
    child_->exitCheck = 0;
    childMayHaveExited();
  });
}

void PtyProcess::channelReady(short revents) {
  if (revents & POLLOUT) flushInput();
  if ((revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return;
  std::string output;
  ReadEnd end = readAvailable(child_->channel.get(), output, kBurstLimit);
  // A descriptor that reports a hang-up but has nothing to read would be
  // reported again and again.
  if (end == ReadEnd::Drained && (revents & (POLLHUP | POLLERR | POLLNVAL)) && output.empty())
    end = ReadEnd::Ended;
  if (end == ReadEnd::Ended) closeChannel();
  if (!deliver(output)) return;
  // Without a pidfd the end of output is the likely moment the process ends.
  if (end == ReadEnd::Ended && child_ && !child_->pidfd.valid()) childMayHaveExited();
}

void PtyProcess::childMayHaveExited() {
  Child& child = *child_;
  int status = -1;
  if (!reapIfEnded(child.pid, status)) {
    // A pidfd that is readable before the process can be reaped would wake
    // the loop at once forever; checking by time is the safe way on.
    if (child.exitWatch != 0) {
      EventLoop::current().unwatch(child.exitWatch);
      child.exitWatch = 0;
      child.pidfd.reset();
    }
    if (child.exitCheck == 0) armExitCheck();
    return;
  }
  child.pid = 0;
  std::string output;
  if (child.channel.valid()) readAvailable(child.channel.get(), output, kFinalDrainLimit);
  // Released before the handlers run, so they see a backend with no process.
  std::unique_ptr<Child> ended = std::move(child_);
  EventLoop& loop = EventLoop::current();
  loop.unwatch(ended->channelWatch);
  loop.unwatch(ended->exitWatch);
  loop.cancel(ended->exitCheck);
  ended.reset();
  if (!deliver(output)) return;
  const auto handler = onExit;
  if (handler) handler(status);
}

void PtyProcess::write(std::string_view bytes) {
  if (!child_ || !child_->channel.valid() || bytes.empty()) return;
  child_->input.append(bytes);
  flushInput();
}

void PtyProcess::flushInput() {
  Child& child = *child_;
  std::size_t written = 0;
  while (written < child.input.size()) {
    const char* data = child.input.data() + written;
    const std::size_t size = child.input.size() - written;
    const ssize_t result = child.socket ? ::send(child.channel.get(), data, size, MSG_NOSIGNAL)
                                        : ::write(child.channel.get(), data, size);
    if (result > 0) {
      written += static_cast<std::size_t>(result);
      continue;
    }
    if (result < 0 && errno == EINTR) continue;
    if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      child.input.erase(0, written);
      EventLoop::current().setWatchEvents(child.channelWatch, POLLIN | POLLOUT);
      return;
    }
    // The process's side is closed: nobody will read the rest.
    break;
  }
  child.input.clear();
  EventLoop::current().setWatchEvents(child.channelWatch, POLLIN);
}

void PtyProcess::closeChannel() {
  Child& child = *child_;
  EventLoop::current().unwatch(child.channelWatch);
  child.channelWatch = 0;
  child.channel.reset();
  child.input.clear();
}

bool PtyProcess::deliver(std::string_view output) {
  if (output.empty()) return true;
  const std::weak_ptr<char> alive = alive_;
  const std::uint64_t generation = generation_;
  const auto handler = onOutput;
  if (handler) handler(output);
  return !alive.expired() && generation == generation_;
}

void PtyProcess::stop() {
  ++generation_;
  if (!child_) return;
  std::unique_ptr<Child> child = std::move(child_);
  EventLoop& loop = EventLoop::current();
  loop.unwatch(child->channelWatch);
  loop.unwatch(child->exitWatch);
  loop.cancel(child->exitCheck);
  if (child->pid > 0) {
    endSession(child->pid);
    reap(child->pid);
  }
}

ShellRunResult PtyProcess::run(const std::string& commandLine, int timeOutMs) {
  stop();
  ShellRunResult result;
  result.status = -1;
  const ExecImage image = prepareExec(commandLine);
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return result;
  Fd output(ends[0]);
  Fd childOutput(ends[1]);
  Fd input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!input.valid() || !moveAboveStandardDescriptors(input) || !moveAboveStandardDescriptors(childOutput) ||
      !setNonBlocking(output.get())) {
    return result;
  }
  const pid_t pid = spawn(image, input.get(), childOutput.get(), childOutput.get(), false);
  if (pid < 0) return result;
  input.reset();
  childOutput.reset();
  Fd pidfd(openPidfd(pid));

  const RealClock clock;
  const std::int64_t deadline = timeOutMs > 0 ? clock.monotonicMs() + timeOutMs : -1;
  for (;;) {
    pollfd fds[2] = {{output.get(), POLLIN, 0}, {pidfd.get(), POLLIN, 0}};
    int waitMs = -1;
    if (deadline >= 0) waitMs = static_cast<int>(std::max<std::int64_t>(deadline - clock.monotonicMs(), 0));
    if (!pidfd.valid() && (waitMs < 0 || waitMs > kExitCheckMs)) waitMs = kExitCheckMs;
    // poll() skips entries with a negative descriptor.
    const int ready = ::poll(fds, 2, waitMs);
    if (ready < 0 && errno != EINTR) {
      // Nothing left to wait with: end the command rather than hang.
      endSession(pid);
      reap(pid);
      return result;
    }
    if (ready > 0 && fds[0].revents != 0) {
      if (readAvailable(output.get(), result.output, kBurstLimit) == ReadEnd::Ended) output.reset();
    }
    const bool mayHaveEnded = !pidfd.valid() || (ready > 0 && fds[1].revents != 0);
    int status = -1;
    if (mayHaveEnded && reapIfEnded(pid, status)) {
      if (output.valid()) readAvailable(output.get(), result.output, kFinalDrainLimit);
      result.status = status;
      return result;
    }
    if (ready > 0 && fds[1].revents != 0) pidfd.reset();  // readable yet not reapable: poll by time
    if (deadline >= 0 && clock.monotonicMs() >= deadline) {
      endSession(pid);
      reap(pid);
      if (output.valid()) readAvailable(output.get(), result.output, kFinalDrainLimit);
      result.status = -1;
      return result;
    }
  }
}

}  // namespace platform
