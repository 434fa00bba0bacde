/*
 * Out-of-range alert, laid out by layoutAlertWindow. The caution picture is set when it opens, and
 * a single default OK button closes it.
 */
#include "app/rangeErrorWnd.h"

#include "app/AlertLayout.h"

rangeErrorWnd::rangeErrorWnd()
    : SingleWindow("rangeErrorWnd", platform::WindowKind::MovableModal, "Value out of range", 420, 125) {
  layoutAlertWindow(*this, Canvas1, &StaticText1, {&StaticText2}, {&PushButton1});
  PushButton1.Default(true);
  PushButton1.Action = [this] { Close(); };
}

void rangeErrorWnd::Open() { Canvas1.Backdrop(pictureForSystem("caution64Pan", "caution64Jag")); }
