/*
 * Lays out the movable modal warning with the shared alert layout, colours its title red, and
 * makes OK the default button, which closes it. Open sets the caution icon for the running system.
 */
#include "app/fileVaultWarningWnd.h"

#include "app/AlertLayout.h"

fileVaultWarningWnd::fileVaultWarningWnd()
    : SingleWindow("fileVaultWarningWnd", platform::WindowKind::MovableModal, "Warning", 460, 230) {
  layoutAlertWindow(*this, Canvas1, &StaticText1, {&StaticText2}, {&PushButton1});
  StaticText1.TextColor(platform::Color{0xD9, 0x00, 0x00});
  PushButton1.Default(true);
  PushButton1.Action = [this] { Close(); };
}

void fileVaultWarningWnd::Open() { Canvas1.Backdrop(pictureForSystem("caution64Pan", "caution64Jag")); }
