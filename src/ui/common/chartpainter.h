// Draws the two parts of a chart for either geometry: the static frame (background, border,
// zero axis, dotted grid, ticks), made once as an image, and one page of readings on top.
#pragma once

#include "core/chartmath.h"

#include <QImage>
#include <QRgb>

class QPainter;

inline constexpr QRgb kChartBackground = 0xffe0e0e0; // (224, 224, 224)
inline constexpr QRgb kChartGrid = 0xffc0c0c0;       // (192, 192, 192)

// The whole chart widget without readings: the drawing area with a flat border of this width,
// made at scale device pixels a pixel (the image's device pixel ratio). Every line is the same
// whole number of device pixels thick (the scale rounded), also at fractional scales.
QImage ChartFrameImage(const ChartGeometry &geometry, int border, qreal scale = 1.0);
// The drawing area of that image (its top left at (border, border)), in pixels, falling on the
// device pixels the frame draws it on.
QRectF ChartAreaRect(const ChartGeometry &geometry, int border, qreal scale = 1.0);

// The same frame drawn as lines on any painter (a drawing such as SVG rather than pixels),
// in pixels with the widget's top left at the origin.
void PaintChartFrame(QPainter &painter, const ChartGeometry &geometry, int border);

// The page's dots and lines, as sharp as the painter's device allows (its device pixel ratio).
// The painter's origin is the top left of the drawing area and it clips to the area.
void PaintChartPage(QPainter &painter, const ChartPlot &plot);

// What the page's last reading adds to the same page without it: painted over that page, the
// result equals PaintChartPage of the whole page.
void PaintChartPageEnd(QPainter &painter, const ChartPlot &plot);
// The drawing-area pixels PaintChartPageEnd may touch (empty for an empty page).
QRect ChartPageEndRect(const ChartPlot &plot);
// The drawing-area pixels PaintChartPage may touch (empty for an empty page).
QRect ChartPageRect(const ChartPlot &plot);
