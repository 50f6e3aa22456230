#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

namespace velorn {

// The sixteen colours of the classic 16-colour palette, black first.
QList<QRgb> SixteenColours();

// The About box's picture: a 64 x 64 double helix, one strand red, the other
// blue, the base pairs green, on black, as an 8-bit image whose colour table
// is SixteenColours().
QImage DrawHelixPicture();

}  // namespace velorn
