// The button pictures both chart windows share, drawn in code: the ten page-button faces and
// the four full-scale arrow pictures.
#pragma once

#include <QColor>
#include <QImage>

inline constexpr int kPageButtonWidth = 60;
inline constexpr int kPageButtonHeight = 21;
inline constexpr int kPageButtonFaces = 10;

inline const QColor kPageButtonRim{118, 144, 176};
inline const QColor kPageButtonGlyph{50, 138, 237};
inline const QColor kPageButtonFace{237, 238, 241};
inline const QColor kPageButtonLitFace{226, 247, 112};

inline constexpr int kScalePictureSize = 40;
inline constexpr int kScalePictures = 4;
inline const QColor kScalePictureFace{86, 162, 215};

// Face 1..10, 60 x 21 and transparent outside the rounded rim: faces 1..5 pale, 6..10 the same
// glyphs on the yellow-green face. Glyphs by (face - 1) % 5: bar + left chevron, left chevron,
// filled circle, right chevron, right chevron + bar. An index outside 1..10 gives face 1.
QImage PageButtonFace(int face);

// Picture 1..4, 40 x 40: 1 sunk and 4 raised show an arrow down above an arrow up; 2 raised
// and 3 sunk an arrow up above an arrow down. An index outside 1..4 gives picture 2.
QImage ScaleArrowPicture(int picture);

// The empty blue 40 x 40 face with a raised or sunk bevel that the arrow pictures are drawn
// on, for other pictures that should match them.
QImage BevelledBlueFace(bool raised);
