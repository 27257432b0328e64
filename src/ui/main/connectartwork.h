// Pictures of the connection bar, painted in code: the bar's background, the four faces of
// the connect button, the two link-indicator pictures and the meter and PC icons.
#pragma once

#include <QColor>
#include <QPixmap>

class QPainter;
class QRect;

namespace ConnectArtwork {

inline constexpr int kFaceGrey = 1;
inline constexpr int kFaceBlue = 2;
inline constexpr int kFaceMagenta = 3;
inline constexpr int kFaceGreen = 4;
inline constexpr int kIndicatorOffline = 1;
inline constexpr int kIndicatorOnline = 2;

// Lettering colour of a connect-button face (1 grey, 2 blue, 3 magenta, 4 green).
QColor FaceLetteringColor(int face);
// A 100 x 30 button face with the word CONNECT in the face's colour.
QPixmap ConnectButtonFace(int face);
// A 40 x 41 indicator: 1 a red no-entry sign, 2 a red arrow on a yellow-green disc.
QPixmap IndicatorPicture(int picture);
// A 32 x 32 icon of the meter: a small device with a display.
QPixmap MeterIcon();
// A 40 x 41 icon of a PC.
QPixmap PcIcon();
// The bar's background band.
void PaintBackground(QPainter &painter, const QRect &rect);

} // namespace ConnectArtwork
