// versionAlertWnd: "Version Check": a newer version is available (Yes opens
// its download address, No closes), or, after a check from the menu, the
// running version is up to date.
#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

#include <string>

class versionAlertWnd : public platform::SingleWindow<versionAlertWnd> {
 public:
  versionAlertWnd();
  void Open() override;

  /// A new version (its number and download address), or up to date.
  void setMsg(bool newVersion, const std::string& version, const std::string& address);

  std::string dlURL;

  platform::Canvas Canvas1{*this, "Canvas1"};
  platform::StaticText StaticText1{*this, "StaticText1", "New Version Available"};
  platform::StaticText StaticText2{*this, "StaticText2"};
  platform::CheckBox CheckBox1{*this, "CheckBox1", "Don't ask again"};
  platform::PushButton PushButton1{*this, "PushButton1", "No"};
  platform::PushButton PushButton2{*this, "PushButton2", "Yes"};

 private:
  void PushButton2_Action();
  void PushButton1_Action();
  void turnOffAutomaticChecks();
};
