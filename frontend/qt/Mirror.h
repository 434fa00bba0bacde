// Mirror: shows the model's windows and controls as Qt widgets and sends a
// person's input back to the model.
//
// Every open window of the model gets a top-level widget: a document window
// is a normal window with the program's menu bar above its content, a sheet
// is window-modal to the window it hangs from, a movable modal window is
// application-modal, and an off-screen window is never shown. Each control
// gets the widget of its kind as a child of its parent's widget (the tab
// page or the group box it is on, else the window's content); the model's
// bounds are in window coordinates and are converted to the parent's.
// Timers and shell sessions have no widget. The mirror follows every change
// the model reports; appended text is appended, never set again whole.
//
// Input: clicks, typing, selections, focus, choices of rows and tabs, mouse
// presses on picture areas, Return and Escape, and the close box go to the
// model as the person's actions, and only while the model lets a person act
// (the window accepts input and the control is actionable). The model stays
// the source of truth: after each action the widget shows what the model made
// of it, and changes the mirror makes itself are never taken for input.
//
// It does not drive the event loop (LoopBridge does) and never changes the
// model from inside a notification.
#pragma once

#include "frontend/qt/Menus.h"
#include "frontend/qt/Widgets.h"
#include "platform/ModelObserver.h"

#include <QObject>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QMenuBar;
class QWidget;

namespace frontend::desktop {

class Mirror : public platform::ModelObserver {
 public:
  /// Starts observing the model and mirrors the windows already open.
  Mirror();
  ~Mirror() override;
  Mirror(const Mirror&) = delete;
  Mirror& operator=(const Mirror&) = delete;

  /// The top-level widget of a window; nullptr when it is not mirrored.
  [[nodiscard]] QWidget* topLevel(const platform::Window& window) const;
  /// The widget whose origin is the window's (0, 0).
  [[nodiscard]] QWidget* content(const platform::Window& window) const;
  /// The widget of a control; nullptr for timers, shells and unknown controls.
  [[nodiscard]] QWidget* widget(const platform::Control& control) const;
  [[nodiscard]] MenuView& menus() { return menus_; }

  /// The person asked the whole program to quit (the window system, or the
  /// last window closed): the menu item with the role "quit" is chosen.
  void quitRequested();

  // platform::ModelObserver
  void windowOpened(platform::Window& window) override;
  void windowClosed(platform::Window& window) override;
  void windowChanged(platform::Window& window, std::string_view property) override;
  void controlChanged(platform::Control& control, std::string_view property) override;
  void textAppended(platform::EditField& field, std::string_view appended) override;
  void menusChanged() override;

 private:
  struct WindowView;
  struct ControlView;

  ControlView* find(const platform::Control* control) const;
  WindowView* find(const platform::Window* window) const;

  void buildWindow(platform::Window& window);
  void buildControl(WindowView& view, platform::Control& control);
  void connectInput(ControlView& view);
  QWidget* containerFor(const WindowView& view, const platform::Control& control) const;
  void reparent(ControlView& view);
  void placeControls(WindowView& view);
  void placeControl(ControlView& view);
  void placeWindow(WindowView& view);
  void showWindow(WindowView& view);
  void raiseFront();
  /// Sheets hang from their window's widget; they are let go before it goes.
  void releaseSheets(const WindowView& view);

  void apply(ControlView& view, std::string_view property);
  void applyAll(ControlView& view);
  void applyFieldText(ControlView& view);
  void applyFieldSelection(ControlView& view);
  void applyFieldLook(ControlView& view);
  void applyFieldScroll(ControlView& view);

  /// Runs a person's action on the control when the model lets a person act,
  /// then shows what the model made of it.
  template <typename Action>
  void act(platform::Control* control, Action&& action);
  void typed(ControlView& view);
  void selectionMoved(ControlView& view);

  std::unordered_map<const platform::Window*, std::unique_ptr<WindowView>> windows_;
  std::unordered_map<const platform::Control*, ControlView*> controls_;
  MenuView menus_;
  QObject context_;
  MenuKeyFilter menuKeys_;
  /// Above zero while the mirror changes widgets itself.
  int applying_ = 0;
  bool frontRaiseQueued_ = false;
};

}  // namespace frontend::desktop
