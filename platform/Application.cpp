/*
 * Keeps the single application object and the presenter in function-local statics, and sends the
 * window-less services to the presenter. HeadlessPresenter records each service in the journal. It
 * answers an alert from the scripted queue first; otherwise, when waiting is allowed, it runs a
 * nested modal loop until answer() sets the top alert's answer, and without waiting it aborts.
 */
#include "platform/Application.h"

#include "platform/EventLoop.h"
#include "platform/Journal.h"
#include "platform/Window.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace platform {

namespace {
Application*& currentApplication() {
  static Application* app = nullptr;
  return app;
}

std::unique_ptr<Presenter>& presenterSlot() {
  // The slot starts with a headless presenter, so the services work before any front end installs
  // its own.
  static std::unique_ptr<Presenter> slot = std::make_unique<HeadlessPresenter>();
  return slot;
}
}  // namespace

Application::Application() {
  // In builds without assertions, a second object simply becomes the current one.
  assert(currentApplication() == nullptr && "one application object per program");
  currentApplication() = this;
}

Application::~Application() {
  // The pointer is cleared only if it still points here, so destroying an older object leaves a
  // newer one in place.
  if (currentApplication() == this) currentApplication() = nullptr;
}

Application* Application::instance() { return currentApplication(); }

void Application::Quit(int exitCode) {
  // A second call, for example from Close or a window's close, returns at once.
  if (quitting_) return;
  quitting_ = true;
  Journal::instance().record("quit", {});
  Close();
  Windows::closeAll();
  EventLoop::current().quit(exitCode);
}

// ---- presenter

Presenter& presenter() { return *presenterSlot(); }

void setPresenter(std::unique_ptr<Presenter> presenter) {
  // A null presenter brings back a headless one, so presenter() always has an object to return.
  presenterSlot() = presenter ? std::move(presenter) : std::make_unique<HeadlessPresenter>();
}

HeadlessPresenter* headlessPresenter() { return dynamic_cast<HeadlessPresenter*>(presenterSlot().get()); }

void HeadlessPresenter::beep() { Journal::instance().record("beep", {}); }

void HeadlessPresenter::playSound(const std::string& sound) { Journal::instance().record("sound", sound); }

void HeadlessPresenter::setCursor(const std::string& cursor) {
  // Only changes are recorded. Because cursor_ starts as "arrow", setting "arrow" first records
  // nothing.
  if (cursor == cursor_) return;
  cursor_ = cursor;
  Journal::instance().record("cursor", cursor);
}

void HeadlessPresenter::openURL(const std::string& url) { Journal::instance().record("url", url); }

void HeadlessPresenter::openDocument(const std::string& path) {
  Journal::instance().record("document", path);
}

int HeadlessPresenter::runAlert(const AlertRequest& alert) {
  std::map<std::string, std::string> details{{"title", alert.title}, {"informative", alert.informative}};
  // The buttons are recorded as button0, button1, and so on, in order.
  for (std::size_t i = 0; i < alert.buttons.size(); ++i)
    details["button" + std::to_string(i)] = alert.buttons[i];
  Journal::instance().record(alert.kind, alert.message, details);

  // Scripted answers come first even when waiting is on, and such an alert never enters shown_.
  if (!scripted_.empty()) {
    const int button = scripted_.front();
    scripted_.pop_front();
    return button;
  }
  if (!waitsForAnswers_) {
    std::fprintf(stderr, "An alert was shown that nobody can answer: %s\n", alert.message.c_str());
    std::abort();
  }
  // Alerts stack: one shown while another waits is answered first.
  auto shown = std::make_shared<Shown>(Shown{alert, std::nullopt});
  shown_.push_back(shown);
  if (onAlertShown) onAlertShown(alert);
  // The modal loop returns once answer() has set this entry's answer or the loop is quit. answer()
  // reaches only the top of the stack, so an inner alert must be answered first.
  EventLoop::current().runModal([&] { return shown->answer.has_value(); });
  // The entry is removed by pointer, so entries pushed and removed in the meantime do not matter.
  std::erase(shown_, shown);
  // Quitting while the alert waits presses its default button.
  return shown->answer.value_or(0);
}

const AlertRequest* HeadlessPresenter::pending() const {
  return shown_.empty() ? nullptr : &shown_.back()->request;
}

bool HeadlessPresenter::answerOnItsWay() const {
  for (const auto& shown : shown_) {
    // An answer that is set while its entry is still in shown_ means its modal loop has not
    // returned yet.
    if (shown->answer) return true;
  }
  return false;
}

bool HeadlessPresenter::answer(int button) {
  if (shown_.empty()) return false;
  Shown& top = *shown_.back();
  // Example: for an alert with buttons "OK" and "Cancel", answer(2) and a second answer(0) both
  // return false.
  if (top.answer || button < 0 || button >= static_cast<int>(top.request.buttons.size())) return false;
  top.answer = button;
  return true;
}

// ---- services

void Sound::Play() const { presenter().playSound(name_); }

void Beep() { presenter().beep(); }
void PlaySound(const std::string& name) { presenter().playSound(name); }
// The number becomes its decimal text, the same name that Sound(int) builds.
void PlaySound(int resourceNumber) { presenter().playSound(std::to_string(resourceNumber)); }
void SetMouseCursor(const std::string& cursor) { presenter().setCursor(cursor); }
void OpenURL(const std::string& url) { presenter().openURL(url); }
void OpenDocument(const std::string& path) { presenter().openDocument(path); }

void MsgBox(const std::string& text) {
  AlertRequest alert;
  alert.kind = "message";
  alert.message = text;
  alert.buttons = {"OK"};
  presenter().runAlert(alert);
}

int ShowAlert(const AlertRequest& alert) {
  AlertRequest shown = alert;
  // An empty button list gets "OK", so button 0 always exists as the default.
  if (shown.buttons.empty()) shown.buttons = {"OK"};
  return presenter().runAlert(shown);
}

}  // namespace platform
