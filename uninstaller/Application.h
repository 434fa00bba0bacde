// Application: the uninstaller's application object. It owns one
// AppController, its delegate, and tells it when the program has finished
// launching (the Open event). The program has no window and no menu bar.
#pragma once

#include "uninstaller/AppController.h"

#include "platform/Application.h"

#include <memory>

class Application : public platform::Application {
 public:
  /// With its own AppController, which removes items from the startup volume.
  Application();
  /// With the given delegate (a controller that records its removals, in tests).
  explicit Application(std::unique_ptr<AppController> delegate);

  void Open() override;

  [[nodiscard]] AppController& delegate() { return *delegate_; }

 private:
  std::unique_ptr<AppController> delegate_;
};
