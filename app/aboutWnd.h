// aboutWnd: the About sheet: the product logo, the version, the maker's
// notice and a link to the maker's web site. A click on the link opens the
// site; a click anywhere else closes the window.
#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

class aboutWnd : public platform::SingleWindow<aboutWnd> {
 public:
  aboutWnd();
  void Open() override;
  void MouseDown(int x, int y) override;
  void CloseEvent() override;

  platform::Canvas Canvas1{*this, "Canvas1"};
  platform::StaticText StaticText2{*this, "StaticText2"};
  platform::StaticText StaticText1{*this, "StaticText1"};
  platform::Canvas Canvas2{*this, "Canvas2"};

 private:
  void Canvas2_Paint(platform::Graphics& g);
};
