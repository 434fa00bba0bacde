/*
 * Implements the state shared by every control: registration with its window for its lifetime,
 * placement under a tab page or group box, bounds and flags, and the reachable and actionable
 * tests. A setter that changes a value calls changed, which passes the control and the property
 * name to every model observer. describe lists the common properties that subclasses then extend.
 */
#include "platform/Control.h"

#include "platform/Controls.h"
#include "platform/ModelObserver.h"
#include "platform/Window.h"

#include <cassert>

namespace platform {

Control::Control(Window& window, std::string name, std::string kind)
    : window_(window), name_(std::move(name)), kind_(std::move(kind)) {
  // Registering here and unregistering in the destructor keeps the window's list to live controls.
  window_.addControl(this);
}

Control::~Control() { window_.removeControl(this); }

void Control::placeOn(TabPanel& panel, int page) {
  assert(&panel.window() == &window_ && "a control's tab panel is on its own window");
  assert(page >= 0 && page < panel.PanelCount() && "the tab page exists");
  parent_ = &panel;
  page_ = page;
  // Placing always notifies, even when the parent stays the same, unlike the value setters.
  changed("parent");
}

void Control::placeIn(GroupBox& box) {
  assert(&box.window() == &window_ && "a control's group box is on its own window");
  parent_ = &box;
  page_ = -1;
  changed("parent");
}

void Control::setBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  changed("bounds");
}

void Control::Enabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  changed("enabled");
}

void Control::Visible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Counted only on a hidden-to-shown change, since the early return drops repeated calls.
  if (visible) ++showCount_;
  changed("visible");
}

void Control::Refresh() {
  ++refreshCount_;
  changed("refresh");
}

bool Control::reachable() const {
  if (!window_.Visible() || window_.closed()) return false;
  // Climbs through parent_ until the topmost control, whose parent_ is nullptr.
  for (const Control* control = this; control != nullptr; control = control->parent_) {
    if (!control->visible_) return false;
    // Only placeOn sets page_ to 0 or more, so the parent is then a TabPanel and the cast holds.
    // Example: a control on page 1 is unreachable while its panel shows page 0.
    if (control->page_ >= 0 && static_cast<const TabPanel*>(control->parent_)->Value() != control->page_) {
      return false;
    }
  }
  return true;
}

bool Control::actionable() const {
  if (!reachable()) return false;
  // Enabled flags are checked along the same parent chain, after reachability.
  for (const Control* control = this; control != nullptr; control = control->parent_) {
    if (!control->enabled_) return false;
  }
  return true;
}

void Control::describe(std::vector<Property>& out) const {
  out.push_back({"name", name_});
  out.push_back({"kind", kind_});
  out.push_back({"parent", parent_ ? parent_->name() : std::string()});
  out.push_back({"page", page_});
  out.push_back({"left", left_});
  out.push_back({"top", top_});
  out.push_back({"width", width_});
  out.push_back({"height", height_});
  out.push_back({"enabled", enabled_});
  out.push_back({"visible", visible_});
  out.push_back({"reachable", reachable()});
  out.push_back({"showCount", showCount_});
  out.push_back({"refreshCount", refreshCount_});
}

void Control::changed(std::string_view property) {
  ModelObservers::notify([&](ModelObserver& observer) { observer.controlChanged(*this, property); });
}

}  // namespace platform
