// Application: the program's application object, and the desktop services
// that have no window: beep, sounds, the mouse cursor, opening a web address
// or a document, modal message boxes and alert panels.
//
// A program derives its application object from Application; there is one,
// and instance() finds it. Its events run on the event loop: Open when the
// program starts, Close when it quits, EnableMenuItems and MenuAction for the
// menu bar (after the front window had its chance).
//
// The services go to the front end's Presenter. Without a front end (tests,
// headless runs) a HeadlessPresenter records each of them in the journal. A
// modal message box or alert stops the handler that shows it until it is
// answered; meanwhile the loop goes on (the one nested loop of the program).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class MenuBar;

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /// The application object, or nullptr before one exists.
  static Application* instance();

  virtual void Open() {}
  virtual void Close() {}
  virtual void EnableMenuItems(MenuBar& /*menus*/) {}
  virtual bool MenuAction(const std::string& /*item*/) { return false; }

  /// Ends the program: the Close event, every window closed, the loop left.
  void Quit(int exitCode = 0);
  [[nodiscard]] bool quitting() const { return quitting_; }

 private:
  bool quitting_ = false;
};

/// A modal message box (one "OK") or alert panel (a default button and
/// optionally others).
struct AlertRequest {
  std::string kind = "alert";  // "message" or "alert"
  std::string title;
  std::string message;
  std::string informative;
  std::vector<std::string> buttons;  // first: the default button
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void beep() = 0;
  virtual void playSound(const std::string& sound) = 0;
  virtual void setCursor(const std::string& cursor) = 0;
  virtual void openURL(const std::string& url) = 0;
  virtual void openDocument(const std::string& path) = 0;
  /// Shows the alert and returns the index of the button pressed (0: default).
  virtual int runAlert(const AlertRequest& alert) = 0;
};

/// Records every service in the journal. Alerts are answered from a queue of
/// scripted answers, or by answer() from another event while the loop waits
/// (the automation front end); an alert that nobody can answer ends the
/// program with a message instead of hanging.
class HeadlessPresenter : public Presenter {
 public:
  void beep() override;
  void playSound(const std::string& sound) override;
  void setCursor(const std::string& cursor) override;
  void openURL(const std::string& url) override;
  void openDocument(const std::string& path) override;
  int runAlert(const AlertRequest& alert) override;

  /// Answers the next alerts in order without waiting (tests).
  void scriptAnswer(int button) { scripted_.push_back(button); }
  /// Lets runAlert wait on the loop for answer() (automation).
  void setWaitsForAnswers(bool waits) { waitsForAnswers_ = waits; }
  /// The alert being shown (the latest, when several wait), if any.
  [[nodiscard]] const AlertRequest* pending() const;
  /// Presses a button of the alert being shown; false when none is shown or
  /// the button does not exist.
  bool answer(int button);
  /// True while an answered alert has not yet handed its answer back to the
  /// handler that showed it.
  [[nodiscard]] bool answerOnItsWay() const;
  /// Called when an alert starts waiting (the automation front end replies
  /// to the request that caused it).
  std::function<void(const AlertRequest&)> onAlertShown;

  [[nodiscard]] const std::string& cursor() const { return cursor_; }

 private:
  struct Shown {
    AlertRequest request;
    std::optional<int> answer;
  };
  std::deque<int> scripted_;
  bool waitsForAnswers_ = false;
  std::vector<std::shared_ptr<Shown>> shown_;
  std::string cursor_ = "arrow";
};

/// The presenter in use; a HeadlessPresenter until a front end installs its own.
Presenter& presenter();
void setPresenter(std::unique_ptr<Presenter> presenter);
/// The installed presenter as a HeadlessPresenter, or nullptr.
HeadlessPresenter* headlessPresenter();

/// A sound of the program's resources, loaded once and played on demand.
class Sound {
 public:
  explicit Sound(int resourceNumber) : name_(std::to_string(resourceNumber)) {}
  explicit Sound(std::string name) : name_(std::move(name)) {}
  [[nodiscard]] const std::string& name() const { return name_; }
  void Play() const;

 private:
  std::string name_;
};

void Beep();
/// A sound of the program's resources, by name or by resource number.
void PlaySound(const std::string& name);
void PlaySound(int resourceNumber);
/// "arrow", "hand", or "resource:<number>" for a cursor of the program's resources.
void SetMouseCursor(const std::string& cursor);
void OpenURL(const std::string& url);
void OpenDocument(const std::string& path);
/// A modal message with one "OK" button.
void MsgBox(const std::string& text);
/// A modal alert; returns the index of the button pressed (0: the first, default).
int ShowAlert(const AlertRequest& alert);

}  // namespace platform
