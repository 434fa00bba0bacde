// The desktop front end's look: a light, Aqua-like theme on Qt's Fusion
// style (centred tabs, capsule push buttons with a blue default button,
// framed group boxes, the Mac order of dialog buttons), and the fonts the
// model's texts ask for.
//
// Sizes in the model are Mac points; a Mac of the time drew one point as one
// pixel, so fonts are sized in (device-independent) pixels and the product's
// geometry keeps its proportions. "System" is the application font; "Monaco"
// and the other fixed-pitch Mac faces map to the system's monospace font.
#pragma once

#include <QFont>

#include <string>

class QApplication;

namespace frontend::desktop {

/// The size of the system font, in points (pixels).
inline constexpr int kSystemFontSize = 13;

/// Sets the style, palette, style sheet and application font.
void applyAquaLook(QApplication& application);

/// The font for a model face, size (0: the system size) and weight.
QFont modelFont(const std::string& face, int size, bool bold = false);

}  // namespace frontend::desktop
