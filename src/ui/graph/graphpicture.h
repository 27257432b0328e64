// The graph window's plot saved as a picture: the plot with its scale and page numbers as the
// window shows them, without the cursor readout, as a PNG image or an SVG drawing.
#pragma once

#include <QByteArray>
#include <QRect>

class GraphForm;

// The part of the window the picture shows: scale labels, plot and page numbers.
inline constexpr QRect kGraphPictureRect{0, 36, 768, 526};

// At the screen's scale, as on screen.
QByteArray GraphPicturePng(GraphForm &graph);
// Lines, dots and texts, sized in the window's pixels.
QByteArray GraphPictureSvg(GraphForm &graph);
