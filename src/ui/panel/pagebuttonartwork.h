// The ten faces of the page buttons (normal 1..5, highlighted 6..10), drawn in code.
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

// Face 1..10: faces 1..5 pale, 6..10 the same glyphs on the yellow-green face. Glyphs by
// (face - 1) % 5: bar + left chevron, left chevron, filled circle, right chevron, right
// chevron + bar. An index outside 1..10 gives face 1.
QImage PageButtonFace(int face);
