// The automation front end: drives a program headless through JSON lines.
//
// Each line on standard input is one request, a JSON object with "op" and an
// optional "id"; each request gets exactly one JSON line on standard output
// with the same "id", "ok": true and the result, or "ok": false and "error".
// Requests run one at a time on the program's event loop, as a person's
// actions would. A request whose action shows a modal alert is answered as
// soon as the alert shows (with the alert in the answer); the action goes on
// when a later "answer" request presses a button. The program ends when
// standard input closes. docs/automation.md describes every request.
#pragma once

#include "frontend/Options.h"

#include <functional>
#include <string>

namespace frontend {

/// Runs the program headless: applies the options, calls start() on the
/// loop (it creates the application object and runs its Open event), serves
/// requests until standard input closes or the program quits, and returns
/// the exit code.
int runAutomation(const Options& options, const std::function<void()>& start);

/// Handles one request line and returns the answer line (no line end). Used
/// by runAutomation and by in-process tests.
class AutomationServer {
 public:
  AutomationServer();
  ~AutomationServer();
  AutomationServer(const AutomationServer&) = delete;
  AutomationServer& operator=(const AutomationServer&) = delete;

  /// Where answers go (one line each, without the line end).
  std::function<void(const std::string&)> send;
  /// Handles a request; its answer goes to send(), possibly later than the
  /// return (an alert that waits answers first).
  void handle(const std::string& line);

 private:
  struct State;
  State* state_;
};

}  // namespace frontend
