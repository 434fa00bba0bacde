// versionAlertWnd: the agent's "Version Check" alert, shown when the version
// check at login finds a newer version. "Don't ask again" turns the
// automatic checks off in the settings file at once.
#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

#include <string>

namespace agent {

class versionAlertWnd : public platform::SingleWindow<versionAlertWnd> {
 public:
  versionAlertWnd();
  void Open() override;
  void setMsg(const std::string& version, const std::string& address);

  std::string dlURL;

  platform::Canvas Canvas1{*this, "Canvas1"};
  platform::StaticText StaticText1{*this, "StaticText1", "New Version Available"};
  platform::StaticText StaticText2{*this, "StaticText2"};
  platform::CheckBox CheckBox1{*this, "CheckBox1", "Don't ask again"};
  platform::PushButton PushButton1{*this, "PushButton1", "No"};
  platform::PushButton PushButton2{*this, "PushButton2", "Yes"};

 private:
  void turnOffAutomaticChecks();
};

}  // namespace agent
