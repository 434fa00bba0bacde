/*
 * Builds the About sheet: places its four controls, writes the maker's notice, and wires the
 * version text and the link's painting, cursor and click. Open picks the logo for the running
 * system. A click on the window outside the link closes it, and closing puts the arrow cursor
 * back.
 */
#include "app/aboutWnd.h"

#include "app/App.h"
#include "platform/Application.h"
#include "settings/Maker.h"

aboutWnd::aboutWnd() : SingleWindow("aboutWnd", platform::WindowKind::Sheet, "About Varnolt", 450, 160) {
  Canvas1.setBounds(5, 12, 440, 61);
  StaticText2.setBounds(20, 67, 85, 20);
  StaticText2.TextSize(9);
  StaticText1.setBounds(259, 136, 175, 20);
  StaticText1.TextSize(12);
  StaticText1.TextAlign(platform::StaticText::AlignRight);
  StaticText1.Text("\u00A9 2004 " + std::string(maker::kName));
  Canvas2.setBounds(14, 138, 204, 17);

  // The version is read when the text opens, not in the constructor, so it shows App::version as
  // it stands at that moment.
  StaticText2.Open = [this] { StaticText2.Text("Version " + app().version); };
  Canvas2.Paint = [this](platform::Graphics& g) { Canvas2_Paint(g); };
  Canvas2.MouseEnter = [](int, int) { platform::SetMouseCursor("resource:128"); };
  Canvas2.MouseExit = [](int, int) { platform::SetMouseCursor("arrow"); };
  // The click is taken at once; the mouse is not claimed.
  Canvas2.MouseDown = [](int, int) {
    platform::OpenURL(std::string(maker::kWebSite));
    return false;
  };
}

void aboutWnd::Open() {
  const std::string version = osVersion();
  Canvas1.Backdrop(version == "10.3" || version == "10.4" ? "vrnLogo4AquaPanTiger" : "vrnlogo4AquaJag");
}

void aboutWnd::Canvas2_Paint(platform::Graphics& g) {
  g.ForeColor = platform::Color{0, 0, 255};
  g.Underline = true;
  g.TextSize = 12;
  g.DrawString(std::string(maker::kWebSite), 0, 10);
}

void aboutWnd::MouseDown(int /*x*/, int /*y*/) { Close(); }

// The window can close while the pointer is still over the link, where MouseEnter changed the
// cursor. Without this the changed cursor would remain.
void aboutWnd::CloseEvent() { platform::SetMouseCursor("arrow"); }
