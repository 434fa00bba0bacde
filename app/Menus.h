// The main application's menu bar. Items are made in the order File, Edit,
// then the application menu's items; the application menu is shown first, as
// on the Mac. The main window answers for the items whatever window is in
// front (mainWnd::enableMenuItems, mainWnd::menuAction).
#pragma once

void buildMenuBar();
