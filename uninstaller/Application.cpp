/*
 * Holds the delegate and passes the Open event to it, and the delegate then works until quitting.
 */
#include "uninstaller/Application.h"

#include <cassert>
#include <utility>

Application::Application() : Application(std::make_unique<AppController>()) {}

Application::Application(std::unique_ptr<AppController> delegate) : delegate_(std::move(delegate)) {
  assert(delegate_ != nullptr && "the application needs its delegate");
}

void Application::Open() { delegate_->applicationDidFinishLaunching(); }
