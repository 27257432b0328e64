// Pictures of the graph window, drawn in code: the page-button faces, the full-scale step
// pictures and the window icon.
#pragma once

#include <QIcon>
#include <QPixmap>

inline constexpr int kPageButtonWidth = 60;
inline constexpr int kPageButtonHeight = 21;
inline constexpr int kScalePictureSize = 40;

inline const QColor kPageRimColor{118, 144, 176};
inline const QColor kPageGlyphColor{50, 138, 237};
inline const QColor kPageFaceRaised{237, 238, 241};
inline const QColor kPageFacePressed{226, 247, 112};
inline const QColor kScaleFaceColor{86, 162, 215};

// Picture 1..10 of the page-button list: 1..5 raised (first, previous, newest, next, last),
// 6..10 the same glyphs pressed. 60 x 21, transparent outside the rounded rim.
QPixmap GraphPageButtonPicture(int index);

// Picture 1..4 of the step-button list, 40 x 40: 1 sunk and 4 raised show the down arrow
// above the up arrow; 2 raised and 3 sunk show the up arrow above the down arrow.
QPixmap GraphScaleButtonPicture(int index);

// A small plot with a red trace, at 16 and 32 pixels.
QIcon GraphWindowIcon();
