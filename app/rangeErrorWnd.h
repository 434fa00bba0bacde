// rangeErrorWnd: "Value out of range", shown when a manual Internet value
// lies outside its limits.
#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

class rangeErrorWnd : public platform::SingleWindow<rangeErrorWnd> {
 public:
  rangeErrorWnd();
  void Open() override;

  platform::Canvas Canvas1{*this, "Canvas1"};
  platform::StaticText StaticText1{*this, "StaticText1", "Value out of range"};
  platform::StaticText StaticText2{
      *this, "StaticText2",
      "Sorry, but the upload and download buffers can only range from 0 to 65536, and the "
      "delay must be equal to 1 or 0."};
  platform::PushButton PushButton1{*this, "PushButton1", "OK"};
};
