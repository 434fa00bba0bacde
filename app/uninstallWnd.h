// uninstallWnd: the sheet that tells the user to quit and run the separate
// uninstaller. It removes nothing itself.
#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

class uninstallWnd : public platform::SingleWindow<uninstallWnd> {
 public:
  uninstallWnd();
  void Open() override;

  platform::Canvas Canvas1{*this, "Canvas1"};
  platform::StaticText StaticText1{*this, "StaticText1", "Uninstalling Varnolt"};
  platform::StaticText StaticText2{
      *this, "StaticText2",
      "To Uninstall Varnolt, please first quit the application, then located the "
      "\"Uninstall Varnolt\" application inside the downloaded .dmg file."};
  platform::PushButton ok{*this, "ok", "OK"};
};
