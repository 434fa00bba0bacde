// Control: the common part of everything that sits on a window.
//
// A control has a name (unique in its window), a kind, a parent (the window,
// a tab page or a group box), a position and size in points relative to the
// window's content, and enabled and visible flags. It is created by its
// window's constructor as a member, in the order in which the window wants
// the Open events to run; controls register themselves with the window and
// never outlive it.
//
// Every property setter notifies the model's observers when the value really
// changes. Setting a value from code runs the same event handler a user's
// change would, when it changes (see the kinds in Controls.h). A control is
// reachable to a user only while it and all its parents are visible and
// enabled, and its tab page is the one chosen.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class Window;
class TabPanel;
class GroupBox;

using PropertyValue = std::variant<bool, int, std::string, std::vector<std::string>>;
struct Property {
  std::string name;
  PropertyValue value;
};

class Control {
 public:
  Control(Window& window, std::string name, std::string kind);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const std::string& kind() const { return kind_; }
  [[nodiscard]] Window& window() const { return window_; }

  /// Puts the control on a page of a tab panel, or into a group box.
  void placeOn(TabPanel& panel, int page);
  void placeIn(GroupBox& box);
  /// The parent control (tab panel or group box), or nullptr for the window.
  [[nodiscard]] Control* parent() const { return parent_; }
  /// The tab page when the parent is a tab panel, else -1.
  [[nodiscard]] int page() const { return page_; }

  [[nodiscard]] int Left() const { return left_; }
  [[nodiscard]] int Top() const { return top_; }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  void setBounds(int left, int top, int width, int height);

  [[nodiscard]] bool Enabled() const { return enabled_; }
  void Enabled(bool enabled);
  [[nodiscard]] bool Visible() const { return visible_; }
  void Visible(bool visible);
  /// How many times the control went from hidden to shown: a hide and show
  /// forces a redraw, and this makes one observable.
  [[nodiscard]] int showCount() const { return showCount_; }

  /// Visible, with every parent visible and its tab page chosen, on a window
  /// that is shown.
  [[nodiscard]] bool reachable() const;
  /// Reachable and enabled, with every parent enabled: a user can act on it.
  [[nodiscard]] bool actionable() const;

  /// Redraws the control at once.
  virtual void Refresh();
  [[nodiscard]] int refreshCount() const { return refreshCount_; }

  /// Runs when the window is created, in creation order, before the window's Open.
  std::function<void()> Open;

  /// Every property with its value, for front ends and tests.
  virtual void describe(std::vector<Property>& out) const;
  /// The window is closing: stop whatever runs (timers, processes).
  virtual void windowClosing() {}

 protected:
  void changed(std::string_view property);

 private:
  Window& window_;
  std::string name_;
  std::string kind_;
  Control* parent_ = nullptr;
  int page_ = -1;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool enabled_ = true;
  bool visible_ = true;
  int showCount_ = 0;
  int refreshCount_ = 0;
};

}  // namespace platform
