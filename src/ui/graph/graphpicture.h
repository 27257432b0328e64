// The graph window's plot saved as a picture: the plot with its scale and page numbers as the
// window shows them, without the cursor readout, under a line that says what the page holds
// (see PageCaption), as a PNG image or an SVG drawing.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

class GraphForm;

// The part of the window the picture shows: scale labels, plot and page numbers.
inline constexpr QRect kGraphPictureRect{0, 36, 768, 526};
// The band above it that carries the caption.
inline constexpr int kGraphCaptionHeight = 24;

// At the screen's scale, as on screen.
QByteArray GraphPicturePng(GraphForm &graph, const QString &caption);
// Lines, dots and texts (the caption one of them), sized in the window's pixels.
QByteArray GraphPictureSvg(GraphForm &graph, const QString &caption);
