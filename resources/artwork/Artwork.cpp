// Draws the pictures the programs name and writes them as PNG files:
//
//   artwork OUTPUT_FOLDER [--sheet SHEET.png]
//
// Every picture comes in the look of Mac OS X 10.3 and 10.4 (Panther and
// Tiger: softer gradients, graphite text) and, where the programs choose by
// system version, of 10.2 (Jaguar: glossier, more saturated Aqua). Nothing is
// read from disk: the pictures are made from these shapes and gradients, the
// text with the system's sans-serif font. --sheet also writes every picture,
// three times enlarged, on one sheet for looking at them.
//
// Runs without a display (QT_QPA_PLATFORM=offscreen).
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Chooses between the two looks a picture can be drawn in; every drawing helper that takes an Era
// branches on it for saturation, gloss strength or gradient stops.
enum class Era { Panther, Jaguar };

// One output picture: the name becomes the PNG file name and the sheet label, width and height set
// the image size in pixels, and draw paints onto a painter already set up on a transparent image
// of that size.
struct Picture {
  std::string name;
  int width;
  int height;
  std::function<void(QPainter&)> draw;
};

// Builds the font used for all text here; the first family in the list that is installed is used,
// and the size is in pixels so text keeps its size whatever the screen resolution.
QFont sansFont(double pixelSize, bool bold) {
  QFont font;
  font.setFamilies(
      {QStringLiteral("Lucida Grande"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
  // The pixel size is rounded to a whole number, so 12.4 gives 12 and 12.5 gives 13.
  font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
  font.setBold(bold);
  return font;
}

// ---- Aqua pieces

/// A glossy Aqua gel disc: a deep colour at the rim, lighter at the bottom,
/// a white highlight across the top half.
void drawGelDisc(QPainter& p, const QRectF& box, const QColor& base, Era era) {
  // Jaguar keeps the base colour's full saturation; Panther scales it to 0.82, which gives the
  // softer look.
  const double saturation = era == Era::Jaguar ? 1.0 : 0.82;
  const QColor deep = QColor::fromHsvF(base.hsvHueF(), static_cast<float>(base.hsvSaturationF() * saturation),
                                       static_cast<float>(base.valueF() * 0.72));
  const QColor light =
      QColor::fromHsvF(base.hsvHueF(), static_cast<float>(base.hsvSaturationF() * 0.55 * saturation), 1.0f);
  // The gradient's centre sits 28% of the height below the box centre, with a radius of 62% of the
  // width, so the lightest part falls near the bottom of the disc and the rim takes the deep
  // colour.
  QRadialGradient body(box.center() + QPointF(0, box.height() * 0.28), box.width() * 0.62);
  body.setColorAt(0.0, light);
  body.setColorAt(0.55, base);
  body.setColorAt(1.0, deep);
  // The rim is a darker shade of the deep colour; its width grows with the disc (1/40 of the
  // width) but never drops below one pixel, so a 14-pixel badge still gets a 1-pixel rim.
  p.setPen(QPen(deep.darker(140), std::max(1.0, box.width() / 40.0)));
  p.setBrush(body);
  p.drawEllipse(box);
  // The gloss: a white lens over the upper half.
  const QRectF lens(box.left() + box.width() * 0.16, box.top() + box.height() * 0.05, box.width() * 0.68,
                    box.height() * 0.46);
  QLinearGradient gloss(lens.topLeft(), lens.bottomLeft());
  // The gloss is more opaque on Jaguar (240 against 210) and fades to nearly clear at the lens's
  // lower edge.
  gloss.setColorAt(0.0, QColor(255, 255, 255, era == Era::Jaguar ? 240 : 210));
  gloss.setColorAt(1.0, QColor(255, 255, 255, 25));
  p.setPen(Qt::NoPen);
  p.setBrush(gloss);
  p.drawEllipse(lens);
}

/// A white check mark in a box.
void drawCheck(QPainter& p, const QRectF& box, const QColor& color, double width) {
  // All three points are fractions of the box, so the mark scales with whatever box it is given;
  // the stroke width is passed in separately.
  QPainterPath check;
  check.moveTo(box.left() + box.width() * 0.18, box.top() + box.height() * 0.55);
  check.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.78);
  check.lineTo(box.left() + box.width() * 0.84, box.top() + box.height() * 0.22);
  p.setBrush(Qt::NoBrush);
  // Round caps and joins keep the ends and the corner of the stroke soft at small sizes.
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(check);
}

/// A metal gear ring around a centre: the tool that keeps the system in order.
void drawGear(QPainter& p, const QPointF& centre, double outer, double inner, int teeth, Era era) {
  QPainterPath gear;
  const double toothDepth = outer * 0.16;
  // Walks 2 × teeth equal arcs around the centre, even ones on the outer radius (teeth) and odd
  // ones on the inner radius (gaps); with 10 teeth each arc spans π/10, that is 18°.
  for (int i = 0; i < teeth * 2; ++i) {
    const double a0 = (i * M_PI) / teeth;
    const double a1 = ((i + 1) * M_PI) / teeth;
    const double r = i % 2 == 0 ? outer : outer - toothDepth;
    // Only teeth are shrunk: 18% is trimmed from both ends of their arc, so a tooth covers about
    // 11.5° of its 18°, and the lines joining it to the neighbouring gaps slant, giving tapered
    // sides.
    const double shrink = i % 2 == 0 ? 0.18 : 0.0;  // tapered teeth
    const double from = a0 + shrink * (a1 - a0);
    const double to = a1 - shrink * (a1 - a0);
    const QPointF start(centre.x() + r * std::cos(from), centre.y() + r * std::sin(from));
    // The first point starts the path; every later one is joined to the previous arc's end, so the
    // outline is one closed polygon.
    if (i == 0) {
      gear.moveTo(start);
    } else {
      gear.lineTo(start);
    }
    gear.lineTo(centre.x() + r * std::cos(to), centre.y() + r * std::sin(to));
  }
  gear.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(centre, inner, inner);
  // Cutting the inner circle out leaves a ring, so whatever was drawn beneath shows through the
  // middle.
  gear = gear.subtracted(hole);
  // The metal gradient runs vertically across the gear's full diameter; the Jaguar stops put a
  // hard step just past the middle for a more polished look.
  QLinearGradient metal(centre.x(), centre.y() - outer, centre.x(), centre.y() + outer);
  if (era == Era::Jaguar) {
    metal.setColorAt(0.0, QColor(0xf4, 0xf6, 0xf8));
    metal.setColorAt(0.5, QColor(0x9a, 0xa3, 0xad));
    metal.setColorAt(0.52, QColor(0x7d, 0x87, 0x92));
    metal.setColorAt(1.0, QColor(0xd8, 0xde, 0xe4));
  } else {
    metal.setColorAt(0.0, QColor(0xe6, 0xe6, 0xe6));
    metal.setColorAt(0.5, QColor(0x9c, 0x9c, 0x9c));
    metal.setColorAt(1.0, QColor(0xc9, 0xc9, 0xc9));
  }
  p.setPen(QPen(QColor(0x4a, 0x4f, 0x55), std::max(1.0, outer / 28.0)));
  p.setBrush(metal);
  p.drawPath(gear);
}

/// The application's emblem: a gear with a blue gel centre and a check.
void drawEmblem(QPainter& p, const QRectF& box, Era era) {
  // The emblem is sized from the box width only; the box is assumed square.
  const QPointF centre = box.center();
  const double outer = box.width() / 2.0;
  // A soft shadow below, as Mac icons of the time had.
  QRadialGradient shadow(centre + QPointF(0, outer * 0.9), outer * 0.9);
  shadow.setColorAt(0.0, QColor(0, 0, 0, 70));
  shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shadow);
  p.drawEllipse(QRectF(centre.x() - outer * 0.85, centre.y() + outer * 0.62, outer * 1.7, outer * 0.5));
  // Layer order: gear ring (radius 0.97 of half the box, hole 0.62), then the gel disc (0.70)
  // covering the hole and part of the ring, then the check. In a 49-pixel box this gives a gear of
  // about 23.8 pixels, a hole of 15.2 and a disc of 17.2.
  drawGear(p, centre, outer * 0.97, outer * 0.62, 10, era);
  const double disc = outer * 0.70;
  const QColor blue = era == Era::Jaguar ? QColor(0x1f, 0x6f, 0xe8) : QColor(0x3a, 0x7b, 0xd5);
  drawGelDisc(p, QRectF(centre.x() - disc, centre.y() - disc, disc * 2, disc * 2), blue, era);
  const QRectF mark(centre.x() - disc * 0.62, centre.y() - disc * 0.55, disc * 1.24, disc * 1.2);
  // The check is drawn twice: first a wider, translucent dark copy moved slightly down as its
  // shadow, then the white mark on top. The minimum widths keep both visible in small emblems.
  drawCheck(p, mark.translated(0, disc * 0.05), QColor(0, 0, 0, 60), std::max(2.0, disc * 0.3));
  drawCheck(p, mark, Qt::white, std::max(2.0, disc * 0.26));
}

/// A padlock in a box: brass body, steel shackle, closed or open.
void drawPadlock(QPainter& p, const QRectF& box, bool open, Era era, double darken) {
  // Every measure is a fraction of the box's width or height, so the same code draws the 64-pixel
  // and the 32-pixel locks.
  const double w = box.width();
  const double h = box.height();
  const QRectF body(box.left() + w * 0.16, box.top() + h * 0.44, w * 0.68, h * 0.50);
  const double shackleWidth = w * 0.10;
  // The shackle legs are set in from the body's sides by 13% of the width plus half the stroke, so
  // the outer edges of the stroke line up with that inset.
  const double legLeft = body.left() + w * 0.13 + shackleWidth / 2;
  const double legRight = body.right() - w * 0.13 - shackleWidth / 2;
  const double radius = (legRight - legLeft) / 2;
  // Open, the shackle is raised and its left leg stands free of the body.
  const double top = box.top() + shackleWidth / 2 + (open ? h * 0.02 : h * 0.12);
  const double rightBottom = body.top() + h * 0.06;
  const double leftBottom = open ? body.top() - h * 0.13 : rightBottom;

  QPainterPath shackle;
  shackle.moveTo(legLeft, leftBottom);
  shackle.lineTo(legLeft, top + radius);
  // The arc's rectangle spans exactly from legLeft to legRight, so it starts where the left leg
  // ends; the sweep from 180° by −180° runs over the top to the right leg.
  shackle.arcTo(QRectF(legLeft, top, radius * 2, radius * 2), 180, -180);
  shackle.lineTo(legRight, rightBottom);
  QLinearGradient steel(box.left(), 0, box.right(), 0);
  // darker(100) returns the colour unchanged, so darken 1.0 keeps the plain colours and 1.35
  // darkens every stop by the factor 135 used for selected rows.
  steel.setColorAt(0.0, QColor(0x8c, 0x90, 0x96).darker(static_cast<int>(100 * darken)));
  steel.setColorAt(0.35, QColor(0xf2, 0xf4, 0xf6).darker(static_cast<int>(100 * darken)));
  steel.setColorAt(1.0, QColor(0x7a, 0x7f, 0x86).darker(static_cast<int>(100 * darken)));
  p.setBrush(Qt::NoBrush);
  // The shackle is stroked twice with flat caps: first a dark stroke wider than the steel by at
  // least one pixel as an outline, then the steel gradient on top.
  p.setPen(
      QPen(QColor(0x3c, 0x40, 0x46), shackleWidth + std::max(1.0, w / 32.0), Qt::SolidLine, Qt::FlatCap));
  p.drawPath(shackle);
  p.setPen(QPen(QBrush(steel), shackleWidth, Qt::SolidLine, Qt::FlatCap));
  p.drawPath(shackle);

  // Body: polished brass with a bright band, darker at the foot.
  QLinearGradient brass(body.topLeft(), body.bottomLeft());
  const bool jaguar = era == Era::Jaguar;
  brass.setColorAt(0.0, QColor(jaguar ? 0xff : 0xfa, jaguar ? 0xec : 0xe6, jaguar ? 0x8c : 0xa0));
  brass.setColorAt(0.30, QColor(jaguar ? 0xf5 : 0xe8, jaguar ? 0xc2 : 0xc0, jaguar ? 0x2e : 0x5a));
  brass.setColorAt(0.55, QColor(jaguar ? 0xd2 : 0xc9, jaguar ? 0x94 : 0x98, jaguar ? 0x10 : 0x3a));
  brass.setColorAt(1.0, QColor(jaguar ? 0xa8 : 0x9e, jaguar ? 0x6c : 0x72, jaguar ? 0x05 : 0x22));
  QGradientStops stops = brass.stops();
  // The brass stops are darkened after they are set, because the gradient needs the era's colours
  // before the darken factor applies to each of them.
  for (auto& [at, color] : stops) color = color.darker(static_cast<int>(100 * darken));
  brass.setStops(stops);
  const double corner = w * 0.08;
  p.setPen(QPen(QColor(0x6e, 0x4a, 0x08).darker(static_cast<int>(100 * darken)), std::max(1.0, w / 32.0)));
  p.setBrush(brass);
  p.drawRoundedRect(body, corner, corner);
  // Highlight along the top edge of the body.
  QLinearGradient shine(body.topLeft(), QPointF(body.left(), body.top() + body.height() * 0.4));
  shine.setColorAt(0.0, QColor(255, 255, 255, 150));
  shine.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shine);
  // The shine covers only the upper half of the body, inset from its sides, and fades out before
  // its bottom.
  p.drawRoundedRect(body.adjusted(w * 0.04, h * 0.02, -w * 0.04, -body.height() * 0.5), corner, corner);

  // Keyhole.
  const QPointF hole(body.center().x(), body.top() + body.height() * 0.42);
  const double holeRadius = w * 0.06;
  p.setBrush(QColor(0x3a, 0x26, 0x02));
  p.drawEllipse(hole, holeRadius, holeRadius);
  QPainterPath slot;
  slot.moveTo(hole.x() - holeRadius * 0.55, hole.y());
  slot.lineTo(hole.x() - holeRadius * 0.9, hole.y() + body.height() * 0.32);
  slot.lineTo(hole.x() + holeRadius * 0.9, hole.y() + body.height() * 0.32);
  slot.lineTo(hole.x() + holeRadius * 0.55, hole.y());
  slot.closeSubpath();
  p.drawPath(slot);
}

/// The rounded caution triangle with its exclamation mark.
void drawCaution(QPainter& p, const QRectF& box, Era era) {
  const double w = box.width();
  const double h = box.height();
  QPainterPath triangle;
  // The triangle's three corners stay inside the box with small margins, leaving room for the wide
  // round-joined outline, which gives the rounded corners.
  const QPointF apex(box.center().x(), box.top() + h * 0.04);
  const QPointF left(box.left() + w * 0.03, box.top() + h * 0.88);
  const QPointF right(box.right() - w * 0.03, box.top() + h * 0.88);
  triangle.moveTo(apex);
  triangle.lineTo(right);
  triangle.lineTo(left);
  triangle.closeSubpath();
  QLinearGradient yellow(box.topLeft(), box.bottomLeft());
  if (era == Era::Jaguar) {
    yellow.setColorAt(0.0, QColor(0xff, 0xf6, 0x8a));
    yellow.setColorAt(0.5, QColor(0xff, 0xd7, 0x00));
    yellow.setColorAt(1.0, QColor(0xf0, 0xa8, 0x00));
  } else {
    yellow.setColorAt(0.0, QColor(0xff, 0xf1, 0x9e));
    yellow.setColorAt(0.5, QColor(0xfc, 0xd6, 0x2a));
    yellow.setColorAt(1.0, QColor(0xe2, 0xa5, 0x12));
  }
  p.setPen(QPen(QColor(0x7a, 0x58, 0x08), w * 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(yellow);
  p.drawPath(triangle);
  // Gloss on the upper part.
  QPainterPath gloss;
  // The gloss starts just below the apex and ends in a curve across the middle of the triangle; it
  // is lighter on Panther.
  gloss.moveTo(apex + QPointF(0, h * 0.08));
  gloss.lineTo(box.left() + w * 0.30, box.top() + h * 0.50);
  gloss.quadTo(box.center().x(), box.top() + h * 0.40, box.right() - w * 0.30, box.top() + h * 0.50);
  gloss.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, era == Era::Jaguar ? 120 : 85));
  p.drawPath(gloss);
  // The exclamation mark.
  p.setBrush(QColor(0x1a, 0x1a, 0x1a));
  // The bar narrows from 0.11 of the width at its top to 0.06 at its foot; the dot sits below it
  // at 73% of the height.
  QPainterPath bar;
  const double cx = box.center().x();
  bar.moveTo(cx - w * 0.055, box.top() + h * 0.30);
  bar.lineTo(cx + w * 0.055, box.top() + h * 0.30);
  bar.lineTo(cx + w * 0.03, box.top() + h * 0.63);
  bar.lineTo(cx - w * 0.03, box.top() + h * 0.63);
  bar.closeSubpath();
  p.drawPath(bar);
  p.drawEllipse(QPointF(cx, box.top() + h * 0.73), w * 0.05, w * 0.05);
}

// ---- the pictures

void drawLogo(QPainter& p, Era era) {
  // The emblem keeps clear of the bottom left corner, where the About window
  // writes the version over the logo.
  drawEmblem(p, QRectF(6, 1, 49, 49), era);
  // The word is turned into a path, so the same outline can be filled twice: once as a white copy
  // and once with the gradient.
  const QString word = QStringLiteral("Varnolt");
  QFont font = sansFont(42, true);
  font.setLetterSpacing(QFont::PercentageSpacing, 96);
  QPainterPath text;
  text.addText(QPointF(68, 46), font, word);
  // Engraved: a white line below the letters.
  p.setPen(Qt::NoPen);
  // The white copy is drawn first, 1.2 pixels lower, so only its lower edge shows under the
  // letters and gives the engraved look.
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawPath(text.translated(0, 1.2));
  QLinearGradient fill(0, 12, 0, 48);
  if (era == Era::Jaguar) {
    fill.setColorAt(0.0, QColor(0x7c, 0xb4, 0xf6));
    fill.setColorAt(0.48, QColor(0x2b, 0x74, 0xdc));
    fill.setColorAt(0.52, QColor(0x15, 0x5c, 0xc8));
    fill.setColorAt(1.0, QColor(0x3f, 0x8c, 0xf0));
  } else {
    fill.setColorAt(0.0, QColor(0x6e, 0x6e, 0x6e));
    fill.setColorAt(1.0, QColor(0x22, 0x22, 0x22));
  }
  p.setBrush(fill);
  // Only Jaguar outlines the letters with a thin dark-blue pen; Panther fills them with no
  // outline.
  p.setPen(era == Era::Jaguar ? QPen(QColor(0x0c, 0x3c, 0x8a), 0.8) : Qt::NoPen);
  p.drawPath(text);
  // The tag line, on the word's baseline at the right.
  const double wordEnd = text.boundingRect().right();
  p.setFont(sansFont(12, false));
  p.setPen(era == Era::Jaguar ? QColor(0x2a, 0x4a, 0x80) : QColor(0x55, 0x55, 0x55));
  p.drawText(QPointF(wordEnd + 12, 46), QStringLiteral("Maintenance for Mac OS X"));
}

void drawHelpButton(QPainter& p, bool pressed) {
  // A 23-pixel disc inside the 25-pixel image leaves a pixel on each side for the shadow and
  // antialiasing.
  const QRectF disc(1, 1, 23, 23);
  QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
  if (pressed) {
    fill.setColorAt(0.0, QColor(0xb8, 0xd7, 0xf8));
    fill.setColorAt(0.5, QColor(0x6f, 0xa8, 0xec));
    fill.setColorAt(0.52, QColor(0x4a, 0x8c, 0xe2));
    fill.setColorAt(1.0, QColor(0x9c, 0xcf, 0xfb));
  } else {
    fill.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    fill.setColorAt(0.5, QColor(0xf2, 0xf2, 0xf2));
    fill.setColorAt(0.52, QColor(0xe2, 0xe2, 0xe2));
    fill.setColorAt(1.0, QColor(0xfa, 0xfa, 0xfa));
  }
  // A faint shadow, then the rim.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawEllipse(disc.translated(0, 0.8));
  p.setPen(QPen(pressed ? QColor(0x2c, 0x56, 0x96) : QColor(0x8a, 0x8a, 0x8a), 1.0));
  p.setBrush(fill);
  // Insetting the disc by half the 1-pixel pen keeps the rim inside the disc, not half outside it.
  p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
  QLinearGradient gloss(0, 2, 0, 12);
  gloss.setColorAt(0.0, QColor(255, 255, 255, 200));
  gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(gloss);
  p.drawEllipse(QRectF(5, 2.5, 15, 9));
  QFont font = sansFont(17, true);
  p.setFont(font);
  p.setPen(pressed ? QColor(0xff, 0xff, 0xff) : QColor(0x5b, 0x3f, 0x9c));
  // The question mark is centred in the disc, moved half a pixel down.
  p.drawText(disc.translated(0, 0.5), Qt::AlignCenter, QStringLiteral("?"));
}

void drawRowArrow(QPainter& p) {
  // An arrow pointing right, inside the 16 × 16 row icon: a shaft from x 3 to 8 and a head
  // reaching x 14.5 at the middle row.
  QPainterPath arrow;
  arrow.moveTo(3, 4.5);
  arrow.lineTo(8, 4.5);
  arrow.lineTo(8, 1.5);
  arrow.lineTo(14.5, 8);
  arrow.lineTo(8, 14.5);
  arrow.lineTo(8, 11.5);
  arrow.lineTo(3, 11.5);
  arrow.closeSubpath();
  QLinearGradient fill(0, 1, 0, 15);
  fill.setColorAt(0.0, QColor(0x8d, 0xc0, 0xfa));
  fill.setColorAt(0.5, QColor(0x35, 0x7d, 0xe0));
  fill.setColorAt(1.0, QColor(0x1e, 0x5c, 0xbf));
  p.setPen(QPen(QColor(0x16, 0x40, 0x88), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPath(arrow);
}

// Selects the white mark drawRowBadge puts on its coloured disc.
enum class Badge { Check, Cross, Dash, Dot };

void drawRowBadge(QPainter& p, const QColor& colour, Badge badge) {
  // Row badges always use the Panther look, whichever look the other pictures use.
  drawGelDisc(p, QRectF(1, 1, 14, 14), colour, Era::Panther);
  // This pen serves the cross and the dash; the check sets its own pen and the dot switches the
  // pen off to fill a white circle.
  p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
  switch (badge) {
    case Badge::Check:
      drawCheck(p, QRectF(3.5, 3.5, 9, 9), Qt::white, 2.0);
      break;
    case Badge::Cross:
      p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
      p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
      break;
    case Badge::Dash:
      p.drawLine(QPointF(4.8, 8), QPointF(11.2, 8));
      break;
    case Badge::Dot:
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
      break;
  }
}

// Builds the full list of pictures in a fixed order: four per era (logo, lock, icon, caution) with
// Panther first, then four row locks, two help buttons and five row icons, 19 in all. main writes
// them and lays out the sheet in this order.
std::vector<Picture> pictures() {
  std::vector<Picture> all;
  for (const Era era : {Era::Panther, Era::Jaguar}) {
    const bool jaguar = era == Era::Jaguar;
    // The era is captured by value, so each lambda draws its own look after the loop has moved on.
    all.push_back({jaguar ? "vrnlogo4AquaJag" : "vrnLogo4AquaPanTiger", 440, 61,
                   [era](QPainter& p) { drawLogo(p, era); }});
    all.push_back({jaguar ? "securityLock64Jag" : "securityLock64Pan", 64, 64,
                   [era](QPainter& p) { drawPadlock(p, QRectF(6, 2, 52, 60), false, era, 1.0); }});
    all.push_back({jaguar ? "icon64Jag" : "icon64Pan", 64, 64,
                   [era](QPainter& p) { drawEmblem(p, QRectF(3, 2, 58, 58), era); }});
    // The caution picture draws the triangle first, then a small emblem in its lower right corner
    // on top.
    all.push_back({jaguar ? "caution64Jag" : "caution64Pan", 64, 64, [era](QPainter& p) {
                     drawCaution(p, QRectF(1, 2, 58, 58), era);
                     // The application's badge, as Mac caution alerts show it.
                     drawEmblem(p, QRectF(36, 36, 27, 27), era);
                   }});
  }
  for (const bool open : {false, true}) {
    for (const bool selected : {false, true}) {
      // The four names combine the lock state and the row state, for example "lockedselected" or
      // "unlockedunselected".
      const std::string name =
          std::string(open ? "unlocked" : "locked") + (selected ? "selected" : "unselected");
      all.push_back({name, 32, 32, [open, selected](QPainter& p) {
                       // Selected rows get darker locks (factor 1.35).
                       drawPadlock(p, QRectF(3, 1, 26, 30), open, Era::Panther, selected ? 1.35 : 1.0);
                     }});
    }
  }
  all.push_back({"helpButton", 25, 25, [](QPainter& p) { drawHelpButton(p, false); }});
  all.push_back({"helpButtonPressed", 25, 25, [](QPainter& p) { drawHelpButton(p, true); }});
  // The row icons of the Optimize list: running, done, timed out or stopped,
  // skipped, and the closing note.
  all.push_back({"statworking", 16, 16, [](QPainter& p) { drawRowArrow(p); }});
  all.push_back({"statdone", 16, 16, [](QPainter& p) { drawRowBadge(p, QColor(0x2c, 0xa8, 0x3c), Badge::Check); }});
  all.push_back({"staterror", 16, 16, [](QPainter& p) { drawRowBadge(p, QColor(0xd8, 0x24, 0x1c), Badge::Cross); }});
  all.push_back({"statskipped", 16, 16, [](QPainter& p) { drawRowBadge(p, QColor(0x9a, 0x9a, 0x9a), Badge::Dash); }});
  all.push_back({"statblue", 16, 16, [](QPainter& p) { drawRowBadge(p, QColor(0x2f, 0x6f, 0xd6), Badge::Dot); }});
  return all;
}

QImage render(const Picture& picture) {
  // Starts fully transparent, so only what the picture paints ends up in the PNG.
  QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  picture.draw(painter);
  // Ending the painter before the image is returned makes sure all painting has been done on it.
  painter.end();
  return image;
}

void writeSheet(const std::vector<std::pair<std::string, QImage>>& images, const QString& path) {
  // Each picture is shown three times enlarged in one column: 18 pixels for its label, its
  // enlarged height and a 4-pixel gap. For example, the 440 × 61 logo takes 61 × 3 + 22 = 205
  // pixels of height, and the sheet is at least 440 × 3 + 16 = 1336 pixels wide.
  constexpr int kScale = 3;
  int height = 8;
  int width = 0;
  for (const auto& [name, image] : images) {
    height += image.height() * kScale + 22;
    width = std::max(width, image.width() * kScale + 16);
  }
  QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(0xe8, 0xe8, 0xe8));
  QPainter painter(&sheet);
  int top = 8;
  for (const auto& [name, image] : images) {
    painter.setPen(Qt::black);
    painter.setFont(sansFont(12, false));
    // The label's baseline is 12 pixels below the row's top, and the enlarged picture begins 6
    // pixels below that.
    painter.drawText(8, top + 12, QString::fromStdString(name));
    painter.drawImage(QRect(8, top + 18, image.width() * kScale, image.height() * kScale), image);
    top += image.height() * kScale + 22;
  }
  painter.end();
  sheet.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  // The application object must exist before fonts or painters are used.
  QGuiApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [--sheet SHEET.png]\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QString sheet;
  // The sheet is only made when the folder is followed by exactly "--sheet" and a path; any other
  // extra arguments are ignored.
  if (argc >= 4 && std::string(argv[2]) == "--sheet") sheet = QString::fromLocal8Bit(argv[3]);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }
  std::vector<std::pair<std::string, QImage>> images;
  for (const Picture& picture : pictures()) {
    const QImage image = render(picture);
    const QString path = folder + "/" + QString::fromStdString(picture.name) + ".png";
    // The program stops at the first picture it cannot write; pictures already written stay, and
    // no sheet is made.
    if (!image.save(path, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
      return 1;
    }
    images.emplace_back(picture.name, image);
  }
  // An empty path means no sheet was asked for.
  if (!sheet.isEmpty()) writeSheet(images, sheet);
  return 0;
}
