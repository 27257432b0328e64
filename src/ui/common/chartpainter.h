// Draws one chart page (axis, dotted grid, ticks, the page's readings) for either chart.
#pragma once

#include "core/chartmath.h"

#include <QRgb>

class QPainter;

inline constexpr QRgb kChartBackground = 0xffe0e0e0; // (224, 224, 224)
inline constexpr QRgb kChartGrid = 0xffc0c0c0;       // (192, 192, 192)

// The painter's origin is the top left of the drawing area and it clips to the area. The
// background is already filled. Fills PlotPoints 1..PagePoints as a side effect, since the
// cursor readouts read them.
void PaintChart(QPainter &painter, SharedState &state, const ChartGeometry &geometry);
