// restartWindow: "Restart Needed", shown before the tasks after which the
// computer should be restarted (prebinding, cache cleaning, the optimize
// chain). Continue starts the queued operation; Cancel starts nothing.
#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

#include <string>

class restartWindow : public platform::SingleWindow<restartWindow> {
 public:
  restartWindow();
  void Open() override;

  /// "chain", "prebinding" or "cache".
  std::string queuedOperation;

  platform::StaticText StaticText1{*this, "StaticText1", "Before you continue..."};
  platform::Canvas Canvas1{*this, "Canvas1"};
  platform::StaticText StaticText2{
      *this, "StaticText2",
      "Please quit other running applications.  It is also recommended that you restart "
      "your computer upon completion.  VRN will not do this for you."};
  platform::PushButton continue_{*this, "continue", "Continue"};
  platform::PushButton PushButton1{*this, "PushButton1", "Cancel"};

 private:
  void continue_Action();
};
