// ModelObserver: how a front end learns of every change to windows, controls
// and menus, so that it can mirror them.
//
// Observers are told after a change has been made. They must not change the
// model from inside a notification. Text appended to a field is reported as
// the appended piece only, so that a front end never copies a whole log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Control;
class EditField;
class Window;

class ModelObserver {
 public:
  virtual ~ModelObserver() = default;
  virtual void windowOpened(Window& /*window*/) {}
  /// Called before the window is destroyed.
  virtual void windowClosed(Window& /*window*/) {}
  /// property: "title", "bounds", "sizeLimits", "visible", "front" (the
  /// window came to the front of the others) or "painted".
  virtual void windowChanged(Window& /*window*/, std::string_view /*property*/) {}
  virtual void controlChanged(Control& /*control*/, std::string_view /*property*/) {}
  virtual void textAppended(EditField& /*field*/, std::string_view /*appended*/) {}
  virtual void menusChanged() {}
};

/// The observers of the process's model.
class ModelObservers {
 public:
  static void add(ModelObserver* observer);
  static void remove(ModelObserver* observer);
  static const std::vector<ModelObserver*>& all();

  template <typename F>
  static void notify(F&& f) {
    for (ModelObserver* observer : all()) f(*observer);
  }
};

}  // namespace platform
