// Window: a window of the program and the registry that keeps one of each.
//
// A window class derives from Window, declares its controls as members (in
// the order their Open events are to run) and overrides the events it
// handles. Windows are created on first use through Windows::instance<W>(),
// which builds the window, runs each control's Open in creation order, then
// the window's Open, and shows it unless it asked to stay hidden (windows that
// the Open event showed stay in front of it). There is at most one instance of
// each class.
//
// Close() runs the Close event, stops the window's timers and processes at
// once, removes the window from the screen and the registry (so the next
// instance<W>() makes a new one) and destroys the object on a later round of
// the loop: a handler may close its own window and return safely, but must
// not touch the window after that.
//
// Activation: the window brought to the front gets Activate and the one it
// covers Deactivate, except that a window stays active behind its own sheet.
//
// Input: a sheet blocks the window it is attached to, and a movable modal
// window blocks every window behind it. Front ends ask acceptsInput() before
// acting for a person. An off-screen window never takes input.
#pragma once

#include "platform/Control.h"
#include "platform/Graphics.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace platform {

class EditField;
class MenuBar;

enum class WindowKind { Document, Sheet, MovableModal, OffScreen };
const char* windowKindName(WindowKind kind);

class Window {
 public:
  Window(std::string name, WindowKind kind, std::string title, int width, int height);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] WindowKind kind() const { return kind_; }

  [[nodiscard]] const std::string& Title() const { return title_; }
  void Title(const std::string& title);
  [[nodiscard]] int Left() const { return left_; }
  [[nodiscard]] int Top() const { return top_; }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  /// Moves and sizes the window (clamped to its minimum and maximum size);
  /// runs Moved and Resized when they change.
  void setBounds(int left, int top, int width, int height);
  void setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
  [[nodiscard]] int MinWidth() const { return minWidth_; }
  [[nodiscard]] int MinHeight() const { return minHeight_; }
  [[nodiscard]] int MaxWidth() const { return maxWidth_; }
  [[nodiscard]] int MaxHeight() const { return maxHeight_; }

  [[nodiscard]] bool Visible() const { return visible_; }
  /// Shows the window and brings it to the front.
  void Show();
  void Hide();
  /// Closes and (later) destroys the window. See the class comment.
  void Close();
  [[nodiscard]] bool closed() const { return closed_; }
  [[nodiscard]] bool frontmost() const;
  /// The window a shown sheet is attached to.
  [[nodiscard]] Window* sheetParent() const { return sheetParent_; }
  [[nodiscard]] bool acceptsInput() const;

  [[nodiscard]] const std::vector<Control*>& controls() const { return controls_; }
  [[nodiscard]] Control* control(const std::string& name) const;
  /// The text field with the keyboard focus, or nullptr.
  [[nodiscard]] EditField* focus() const { return focus_; }
  void setFocus(EditField* field);

  /// Paints the window: its Paint event, then every canvas. Front ends call
  /// it when the window really is painted; headless, the registry paints each
  /// window once after it is shown.
  void paint();
  [[nodiscard]] int paintCount() const { return paintCount_; }

  /// Sets whether the window starts hidden (call in the constructor).
  void startHidden() { showOnOpen_ = false; }

  // Events; a window class overrides the ones it handles.
  virtual void Open() {}
  virtual void CloseEvent() {}
  virtual void Activate() {}
  virtual void Deactivate() {}
  virtual void Moved() {}
  virtual void Resized() {}
  virtual void Paint(Graphics& /*g*/) {}
  /// A click in the window outside any picture area.
  virtual void MouseDown(int /*x*/, int /*y*/) {}

  /// A person pressed the mouse at (x, y) in the window: the topmost
  /// reachable picture area there gets it (in its own coordinates); where
  /// there is no control, or a picture that does not handle the mouse, the
  /// window's MouseDown. Returns the control that took it, if any.
  Control* mouseDownAt(int x, int y);
  /// The mouse went up at (x, y) after mouseDownAt.
  void mouseUpAt(int x, int y);

  /// Runs before a menu is shown while this is the front window.
  virtual void EnableMenuItems(MenuBar& /*menus*/) {}
  /// A menu item was chosen while this is the front window; true if handled.
  virtual bool MenuAction(const std::string& /*item*/) { return false; }

 private:
  friend class Control;
  friend class Windows;
  void addControl(Control* control);
  void removeControl(Control* control);
  void changed(const char* property);
  void runOpenSequence();

  std::string name_;
  WindowKind kind_;
  std::string title_;
  int left_ = 0;
  int top_ = 0;
  int width_;
  int height_;
  int minWidth_ = 0;
  int minHeight_ = 0;
  int maxWidth_ = 32000;
  int maxHeight_ = 32000;
  bool visible_ = false;
  bool showOnOpen_ = true;
  bool everShown_ = false;
  bool closed_ = false;
  int paintCount_ = 0;
  Window* sheetParent_ = nullptr;
  EditField* focus_ = nullptr;
  Control* mouseTarget_ = nullptr;
  std::vector<Control*> controls_;
};

/// The base of a window class that exists once: get() creates and opens it
/// on first use, existing() finds it while it is open.
template <typename Derived>
class SingleWindow : public Window {
 public:
  using Window::Window;
  static Derived& get();
  static Derived* existing();
};

/// The registry of open windows, front to back.
class Windows {
 public:
  /// The one window of class W, created and opened on first use.
  template <typename W>
  static W& instance() {
    if (W* window = existing<W>()) return *window;
    auto owned = std::make_unique<W>();
    W& window = *owned;
    adopt(typeid(W), std::move(owned));
    return window;
  }
  /// The window of class W if it is open.
  template <typename W>
  static W* existing() {
    return static_cast<W*>(find(typeid(W)));
  }

  /// Open windows, front first.
  static std::vector<Window*> all();
  static Window* front();
  static Window* byName(const std::string& name);
  /// Closes every window (quitting); they are destroyed on a later round.
  static void closeAll();
  /// Closes and destroys every window now: when the loop has ended, and
  /// between tests. Never from a window's handler.
  static void destroyAll();
  /// Whether shown windows get a headless paint (off for a front end that
  /// paints for real).
  static void setHeadlessPaint(bool on);

 private:
  friend class Window;
  static Window* find(std::type_index type);
  static void adopt(std::type_index type, std::unique_ptr<Window> window);
  static void bringToFront(Window* window);
  static void release(Window* window);
};

template <typename Derived>
Derived& SingleWindow<Derived>::get() {
  return Windows::instance<Derived>();
}

template <typename Derived>
Derived* SingleWindow<Derived>::existing() {
  return Windows::existing<Derived>();
}

}  // namespace platform
