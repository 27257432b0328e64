// The live panel's own pictures: its background, the small signs of its display field and
// the magnifier of the graph-window button.
#pragma once

#include <QColor>
#include <QImage>

class QPainter;

inline constexpr int kPanelWidth = 500;
inline constexpr int kPanelHeight = 600;

inline const QColor kPanelBandLight{231, 239, 245};
inline const QColor kPanelBandDark{183, 204, 233};
inline const QColor kPanelLine{80, 110, 170};
inline const QColor kDisplayField{108, 112, 112};
inline const QColor kLowerField{158, 166, 166};

// 500 x 600: top band (rows 0..22, lines at 3 and 23), display field (24..223, white edge at
// column 496 and row 224), narrow band (225..231, lines at 225 and 230), lower field
// (232..574), bottom band under the line at 575; a dark line and a light edge at 497..499.
// Painted from the painter's origin, or as a picture.
void PaintPanelBackground(QPainter &painter);
QImage PanelBackground();

// 33 x 17 signs of the display field: a diode and a beeper.
QImage DiodeSign();
QImage BeeperSign();

// 40 x 40: a magnifier with a plus sign on the raised blue face of the full-scale pictures.
QImage MagnifierPicture();
