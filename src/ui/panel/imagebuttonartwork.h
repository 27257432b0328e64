// Pictures of the panel's image buttons: the graph-window magnifier and the four full-scale
// arrow pictures (raised and sunk), drawn in code.
#pragma once

#include <QColor>
#include <QImage>

inline constexpr int kImagePictureSize = 40;
inline const QColor kImageButtonFace{86, 162, 215};

// Picture 1..4: 1 sunk and 4 raised show an arrow down above an arrow up; 2 raised and 3
// sunk an arrow up above an arrow down. An index outside 1..4 gives picture 2.
QImage ScaleArrowPicture(int picture);

// A magnifier with a plus sign on the blue face.
QImage MagnifierPicture();
