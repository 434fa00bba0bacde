// Task: cooperative work on the event loop, written as a C++20 coroutine.
//
// A function returning Task starts at once and runs until its first co_await.
// `co_await yieldToLoop()` lets every other event of the loop through and
// resumes on a later round; `co_await sleepFor(ms)` resumes after that much
// loop time (manual time in tests). Each resumption is one handler of the
// loop, so a task never runs beside another handler.
//
// Ownership: the Task object owns the coroutine. Destroying it while the task
// is suspended cancels the task: it is never resumed and its locals are
// destroyed. A window keeps its tasks as members, so closing the window ends
// them. detach() hands the coroutine to the loop; it then frees itself when it
// finishes. Exceptions must not leave a task: they end the program.
#pragma once

#include "platform/EventLoop.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace platform {

class Task {
 public:
  struct promise_type {
    // Expires with the coroutine frame; resumptions check it first.
    std::shared_ptr<int> lifeToken = std::make_shared<int>(0);
    bool detached = false;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct FinalAwaiter {
        bool detached;
        [[nodiscard]] bool await_ready() const noexcept { return detached; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
      };
      return FinalAwaiter{detached};
    }
    void return_void() {}
    [[noreturn]] void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      release();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { release(); }

  /// True when the task ran to its end (or there is none).
  [[nodiscard]] bool done() const { return !handle_ || handle_.done(); }
  /// Ends a suspended task now; it is never resumed.
  void cancel() { release(); }
  /// Lets the task run on without an owner.
  void detach() {
    if (!handle_) return;
    if (handle_.done()) {
      handle_.destroy();
    } else {
      handle_.promise().detached = true;
    }
    handle_ = {};
  }

 private:
  explicit Task(Handle handle) : handle_(handle) {}
  void release() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
template <typename Promise>
std::weak_ptr<int> lifeTokenOf(std::coroutine_handle<Promise> handle) {
  return handle.promise().lifeToken;
}

inline void resumeIfAlive(const std::weak_ptr<int>& token, std::coroutine_handle<> handle) {
  if (!token.expired()) handle.resume();
}
}  // namespace detail

/// Suspends the task and resumes it on a later round of the loop.
inline auto yieldToLoop() {
  struct Awaiter {
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle handle) const {
      EventLoop::current().post(
          [token = detail::lifeTokenOf(handle), handle] { detail::resumeIfAlive(token, handle); });
    }
    void await_resume() const noexcept {}
  };
  return Awaiter{};
}

/// Suspends the task for ms milliseconds of loop time.
inline auto sleepFor(std::int64_t ms) {
  struct Awaiter {
    std::int64_t ms;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle handle) const {
      EventLoop& loop = EventLoop::current();
      loop.schedule(loop.nowMs() + ms,
                    [token = detail::lifeTokenOf(handle), handle] { detail::resumeIfAlive(token, handle); });
    }
    void await_resume() const noexcept {}
  };
  return Awaiter{ms};
}

}  // namespace platform
